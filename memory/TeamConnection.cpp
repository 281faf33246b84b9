// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/TeamConnection.h"

#include "memory/TeamMemory.h"
#include "memory/TeamSchema.h"

#include <libpq-fe.h>
#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// The first line of libpq's message, without what only repeats where it connected and how
// severe it was: "connection to server on socket "/run/…" failed: FATAL:  password
// authentication failed for user "x"" says "password authentication failed for user "x"".
QString Reason(const char* message)
{
    QString reason = QString::fromUtf8(message).trimmed().section(u'\n', 0, 0).trimmed();
    static const QRegularExpression Where(
        QStringLiteral("^connection to server (?:at|on) .*? failed: "));
    static const QRegularExpression Severity(QStringLiteral("^(?:FATAL|ERROR|PANIC):\\s+"));
    reason.remove(Where);
    reason.remove(Severity);
    if (reason.isEmpty())
        return QCoreApplication::translate("TTeamMemory", "no reason given");
    reason[0] = reason[0].toLower();
    return reason;
}

// The message of a statement the server refused: its primary text alone.
QString Refused(const PGresult* result, pg_conn* handle)
{
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return primary ? QString::fromUtf8(primary) : Reason(PQerrorMessage(handle));
}

// The URL with its password left out, for a name that can be shown: a URI as written, less
// its ":password" and "password=" parts; key=value settings rebuilt without it.
QString WithoutPassword(const QString& url, const PQconninfoOption* options)
{
    if (TTeamMemory::IsDatabaseUrl(url)) {
        QString shown = url;
        static const QRegularExpression UserPassword(
            QStringLiteral("^(postgres(?:ql)?://[^:@/?]*):[^@/?]*@"));
        static const QRegularExpression Parameter(QStringLiteral("([?&])password=[^&]*(&|$)"));
        shown.replace(UserPassword, QStringLiteral("\\1@"));
        shown.replace(Parameter, QStringLiteral("\\1"));
        while (shown.endsWith(u'&') || shown.endsWith(u'?'))
            shown.chop(1);
        return shown;
    }
    QStringList kept;
    for (const PQconninfoOption* option = options; option && option->keyword; ++option) {
        if (option->val && *option->val && qstrcmp(option->keyword, "password") != 0)
            kept.append(QStringLiteral("%1=%2").arg(QString::fromUtf8(option->keyword),
                                                    QString::fromUtf8(option->val)));
    }
    return kept.join(u' ');
}

} // namespace

TTeamResult::TTeamResult(pg_result* result) : FResult(result) {}
TTeamResult::~TTeamResult()
{
    PQclear(FResult);
}
TTeamResult::TTeamResult(TTeamResult&& other) noexcept : FResult(other.FResult)
{
    other.FResult = nullptr;
}
int TTeamResult::Rows() const
{
    return PQntuples(FResult);
}
bool TTeamResult::IsNull(int row, int column) const
{
    return PQgetisnull(FResult, row, column) != 0;
}
QString TTeamResult::Text(int row, int column) const
{
    return QString::fromUtf8(PQgetvalue(FResult, row, column), PQgetlength(FResult, row, column));
}
qint64 TTeamResult::Integer(int row, int column) const
{
    return QByteArray(PQgetvalue(FResult, row, column)).toLongLong();
}
bool TTeamResult::Boolean(int row, int column) const
{
    return PQgetvalue(FResult, row, column)[0] == 't';
}
QByteArray TTeamResult::Bytes(int row, int column) const
{
    const char* value = PQgetvalue(FResult, row, column);
    const int length = PQgetlength(FResult, row, column);
    // bytea_output is hex by default since PostgreSQL 9.0: "\x" and two digits a byte.
    if (length >= 2 && value[0] == '\\' && value[1] == 'x')
        return QByteArray::fromHex(QByteArray::fromRawData(value + 2, length - 2));
    return QByteArray(value, length);
}

TTeamConnection::TTeamConnection(const QString& url) : FUrl(url), FName(url)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.toUtf8().constData(), &error);
    if (!options) {
        // libpq's message names the part it could not read, never the password's value.
        FRefusal = QCoreApplication::translate("TTeamMemory", "%1: not a PostgreSQL address: %2")
                       .arg(url, error ? Reason(error)
                                       : QCoreApplication::translate("TTeamMemory", "unreadable"));
        PQfreemem(error);
        return;
    }
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        if (qstrcmp(option->keyword, "password") == 0 && option->val && *option->val) {
            FName = WithoutPassword(url, options);
            FRefusal = QCoreApplication::translate(
                           "TTeamMemory",
                           "%1: the team memory's address holds a password, which is not used: "
                           "give it in ~/.pgpass, in the file PGPASSFILE names, or in PGPASSWORD")
                           .arg(FName);
        }
    }
    PQconninfoFree(options);
}

TTeamConnection::~TTeamConnection()
{
    Drop();
}

void TTeamConnection::Drop()
{
    if (FHandle)
        PQfinish(FHandle);
    FHandle = nullptr;
}

QString TTeamConnection::Unreachable(const char* libpqMessage)
{
    return QCoreApplication::translate("TTeamMemory", "team memory unreachable: %1")
        .arg(Reason(libpqMessage));
}

void TTeamConnection::Connect()
{
    Drop();
    FReachable = false;
    const QByteArray url = FUrl.toUtf8();
    const QByteArray timeout = QByteArray::number(TTeamMemory::ConnectTimeoutSeconds);
    // The URL comes last and is expanded in place, so that a connect_timeout it gives wins.
    const char* keywords[] = {"fallback_application_name", "connect_timeout", "dbname", nullptr};
    const char* values[] = {"quillbridge", timeout.constData(), url.constData(), nullptr};
    FHandle = PQconnectdbParams(keywords, values, 1);
    if (!FHandle)
        throw ETeamError(
            QCoreApplication::translate("TTeamMemory", "team memory unreachable: out of memory"),
            true);
    if (PQstatus(FHandle) != CONNECTION_OK) {
        QString message = Unreachable(PQerrorMessage(FHandle));
        // libpq never repeats the password it sent; should a server's message hold it, it is
        // not shown either.
        const QString password = QString::fromUtf8(PQpass(FHandle));
        if (!password.isEmpty())
            message.replace(password, QStringLiteral("…"));
        Drop();
        throw ETeamError(message, true);
    }
    // Server notices (such as "relation already exists, skipping") are not the user's business.
    PQsetNoticeProcessor(
        FHandle, [](void*, const char*) {}, nullptr);
    try {
        MakeTeamSchema(*this);
    } catch (const ETeamError&) {
        // The next call tries again, on a connection of its own.
        Drop();
        throw;
    }
    FReachable = true;
}

void TTeamConnection::Use(const std::function<void()>& work)
{
    std::lock_guard lock(FMutex);
    if (!FRefusal.isEmpty())
        throw ETeamError(FRefusal, false);
    bool fresh = false;
    if (!FHandle || PQstatus(FHandle) != CONNECTION_OK) {
        Connect();
        fresh = true;
    }
    try {
        work();
        FReachable = true;
    } catch (const ETeamError& error) {
        if (!error.Lost())
            throw;
        FReachable = false;
        if (fresh)
            throw;
        Connect();
        work();
        FReachable = true;
    }
}

TTeamResult TTeamConnection::Execute(const char* sql, const std::vector<TTeamParameter>& parameters)
{
    if (!FHandle)
        throw ETeamError(
            QCoreApplication::translate("TTeamMemory", "team memory unreachable: not connected"),
            true);
    std::vector<const char*> values;
    std::vector<int> lengths;
    values.reserve(parameters.size());
    lengths.reserve(parameters.size());
    for (const TTeamParameter& parameter : parameters) {
        values.push_back(parameter ? parameter->constData() : nullptr);
        lengths.push_back(parameter ? int(parameter->size()) : 0);
    }
    return Checked(PQexecParams(FHandle, sql, int(parameters.size()), nullptr, values.data(),
                                lengths.data(), nullptr, 0));
}

void TTeamConnection::Script(const char* sql)
{
    if (!FHandle)
        throw ETeamError(
            QCoreApplication::translate("TTeamMemory", "team memory unreachable: not connected"),
            true);
    Checked(PQexec(FHandle, sql));
}

TTeamResult TTeamConnection::Checked(pg_result* raw)
{
    TTeamResult result(raw);
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    if (PQstatus(FHandle) != CONNECTION_OK) {
        const QString message = Unreachable(PQerrorMessage(FHandle));
        Drop();
        throw ETeamError(message, true);
    }
    const QString reason = Refused(raw, FHandle);
    throw ETeamError(FName + QStringLiteral(": ") + reason, false, reason);
}

TTeamTransaction::TTeamTransaction(TTeamConnection& connection, const char* begin)
    : FConnection(connection)
{
    FConnection.Execute(begin);
}

TTeamTransaction::~TTeamTransaction()
{
    if (!FOpen)
        return;
    try {
        FConnection.Execute("ROLLBACK");
    } catch (const ETeamError&) {
        // A connection gone has rolled the transaction back on the server already.
    }
}

void TTeamTransaction::Commit()
{
    FConnection.Execute("COMMIT");
    FOpen = false;
}

QByteArray TeamArray(const QStringList& items)
{
    QByteArray literal = "{";
    for (qsizetype at = 0; at < items.size(); ++at) {
        if (at > 0)
            literal += ',';
        literal += '"';
        const QByteArray text = items[at].toUtf8();
        for (const char c : text) {
            if (c == '"' || c == '\\')
                literal += '\\';
            literal += c;
        }
        literal += '"';
    }
    literal += '}';
    return literal;
}

QByteArray TeamBytes(const QByteArray& bytes)
{
    return "\\x" + bytes.toHex();
}
