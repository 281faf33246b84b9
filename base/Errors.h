// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <QByteArray>
#include <QString>

// Base of every failure the program raises. Failures travel as exceptions and are caught in
// exactly two places: around one web exchange (the run retries) and at a front end's command
// boundary (shown once to the user).
class EQuillbridgeError : public std::exception
{
public:
    explicit EQuillbridgeError(QString message)
        : FMessage(std::move(message)), FUtf8(FMessage.toUtf8())
    {
    }
    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A failure's message as the user is shown it, in the window and on the terminal alike: a
// sentence with one final full stop.
inline QString ErrorSentence(const QString& message)
{
    if (message.endsWith(u'.'))
        return message;
    return message + u'.';
}

// "Cannot open file "%s". %s"
class EFOpenError : public EQuillbridgeError
{
public:
    using EQuillbridgeError::EQuillbridgeError;
};

// "Cannot create file "%s". %s"
class EFCreateError : public EQuillbridgeError
{
public:
    using EQuillbridgeError::EQuillbridgeError;
};

// "Stream read error"
class EReadError : public EQuillbridgeError
{
public:
    using EQuillbridgeError::EQuillbridgeError;
};

// "Cannot write file "%s". %s", with the system's reason
class EWriteError : public EQuillbridgeError
{
public:
    using EQuillbridgeError::EQuillbridgeError;
};
