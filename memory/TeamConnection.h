// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Errors.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

struct pg_conn;
struct pg_result;

// A failure of the team's database, its message a sentence that names the memory. Lost: the
// connection went with it (the server stopped or could not be reached), as opposed to a
// statement the server refused, whose own words are Reason().
class ETeamError : public EQuillbridgeError
{
public:
    ETeamError(QString message, bool lost, QString reason = {})
        : EQuillbridgeError(std::move(message)), FLost(lost), FReason(std::move(reason))
    {
    }
    bool Lost() const { return FLost; }
    const QString& Reason() const { return FReason.isEmpty() ? Message() : FReason; }

private:
    bool FLost;
    QString FReason;
};

// The rows a statement gave, in text form.
class TTeamResult
{
public:
    explicit TTeamResult(pg_result* result);
    ~TTeamResult();
    TTeamResult(TTeamResult&& other) noexcept;
    TTeamResult(const TTeamResult&) = delete;
    TTeamResult& operator=(const TTeamResult&) = delete;
    TTeamResult& operator=(TTeamResult&&) = delete;

    int Rows() const;
    bool IsNull(int row, int column) const;
    QString Text(int row, int column) const;
    qint64 Integer(int row, int column) const;
    bool Boolean(int row, int column) const;
    // A bytea column, decoded from its hex form.
    QByteArray Bytes(int row, int column) const;

private:
    pg_result* FResult;
};

// A statement's parameter in text form; nullopt for NULL.
using TTeamParameter = std::optional<QByteArray>;

// The one libpq connection of a team memory, shared by the memory and its lookups (which may
// outlive it). It connects when first used and again when a call finds it gone, and makes or
// migrates the schema on every new connection.
class TTeamConnection
{
public:
    explicit TTeamConnection(const QString& url);
    ~TTeamConnection();
    TTeamConnection(const TTeamConnection&) = delete;
    TTeamConnection& operator=(const TTeamConnection&) = delete;

    // The URL as given; one that holds a password is shown without it.
    const QString& Name() const { return FName; }
    // Why the URL itself cannot be used (it holds a password, it is not one); empty when it can.
    const QString& Refusal() const { return FRefusal; }
    bool IsReachable() const { return FReachable; }

    // Runs work (which calls Execute) on the connection, under its lock: connecting first when
    // there is none; when work finds a connection made by an earlier call gone (a server
    // restarted since), it connects once more and runs work again. Raises ETeamError.
    void Use(const std::function<void()>& work);
    // One statement, within Use. Raises ETeamError.
    TTeamResult Execute(const char* sql, const std::vector<TTeamParameter>& parameters = {});
    // Several statements without parameters, within Use. Raises ETeamError.
    void Script(const char* sql);

    // "team memory unreachable: connection refused", from libpq's message.
    static QString Unreachable(const char* libpqMessage);

private:
    void Connect();
    void Drop();
    TTeamResult Checked(pg_result* raw);

    QString FUrl;
    QString FName;
    QString FRefusal;
    pg_conn* FHandle = nullptr;
    std::atomic<bool> FReachable = false;
    std::recursive_mutex FMutex;
};

// BEGIN … COMMIT within Use; rolled back when left without Commit().
class TTeamTransaction
{
public:
    explicit TTeamTransaction(TTeamConnection& connection, const char* begin = "BEGIN");
    ~TTeamTransaction();
    TTeamTransaction(const TTeamTransaction&) = delete;
    TTeamTransaction& operator=(const TTeamTransaction&) = delete;
    void Commit();

private:
    TTeamConnection& FConnection;
    bool FOpen = true;
};

// A PostgreSQL array literal of texts ({"a","b\"c"}), for unnest and = ANY.
QByteArray TeamArray(const QStringList& items);
// A bytea parameter in hex form (\x…).
QByteArray TeamBytes(const QByteArray& bytes);
