/*
 * Wraps SQLite connections, statements and transactions so that failures to open, prepare, step or
 * execute come back as Result errors and destructors release what was taken. A caller prepares a
 * text, binds parameters, steps or runs the statement and reads columns, counted from 0, of the
 * current row. Compiled statements stay in a map owned by the connection; a statement object
 * borrows one and clears its lent flag when it ends. Statement and transaction objects hold a bare
 * pointer to the connection, so they must end before it does.
 */
#include "payment/catalogue/SqliteConnection.h"

#include <sqlite3.h>

#include <chrono>

namespace payment::catalogue {

namespace {

// Writers of other connections (the search, the sync engine) hold the file only briefly.
constexpr int kBusyTimeoutMs = 5000;
// Texts vary only with the keys a save writes; beyond this many, statements are compiled for
// one use.
constexpr size_t kKeptStatements = 256;

std::string decimalText(const Decimal& value) {
    return value.toString();
}

} // namespace

platform::Error storeError(long code, std::string description) {
    return platform::Error(kStoreErrorDomain, code, std::move(description));
}

platform::Result<std::unique_ptr<SqliteConnection>>
SqliteConnection::open(const std::filesystem::path& path, Mode mode) {
    sqlite3* db = nullptr;
    // NOMUTEX leaves out SQLite's own lock on the connection, so two threads must not use it at
    // the same time. A read-only open does not create a missing file.
    int flags =
        SQLITE_OPEN_NOMUTEX | (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                                      : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, so the message is copied from
        // it before it is closed.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return storeError(StoreErrorOpen,
                          "cannot open the store at " + path.string() + ": " + message);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(db));
}

SqliteConnection::~SqliteConnection() {
    for (auto& [sql, kept] : kept_) {
        sqlite3_finalize(kept.statement);
    }
    sqlite3_close_v2(db_);
}

// The text describes the connection's latest SQLite call, so this has to run before any other call
// on it.
platform::Error SqliteConnection::lastError(const std::string& what) const {
    return storeError(StoreErrorQuery, what + ": " + sqlite3_errmsg(db_));
}

platform::Result<void> SqliteConnection::exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        return storeError(StoreErrorQuery, text);
    }
    return {};
}

platform::Result<SqliteStatement> SqliteConnection::prepare(const std::string& sql) {
    auto found = kept_.find(sql);
    if (found != kept_.end() && !found->second.lent) {
        found->second.lent = true;
        return SqliteStatement(this, found->second.statement, &found->second.lent);
    }
    sqlite3_stmt* statement = nullptr;
    // A text that fails to compile is not entered in the map, so a later call compiles it afresh.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        return lastError("prepare");
    }
    // A text already lent out (a statement run inside another of the same text) gets a copy
    // for this use only.
    if (found != kept_.end() || kept_.size() >= kKeptStatements) {
        return SqliteStatement(this, statement, nullptr);
    }
    // Rehashing an unordered_map leaves its elements in place, so the pointer to this flag stays
    // valid as more texts are added.
    Kept& kept = kept_[sql];
    kept = {statement, true};
    return SqliteStatement(this, statement, &kept.lent);
}

long long SqliteConnection::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(db_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : connection_(other.connection_), statement_(other.statement_), lent_(other.lent_) {
    // With a null statement, the moved-from object's destructor neither finalises anything nor
    // clears the flag its new owner relies on.
    other.statement_ = nullptr;
}

SqliteStatement::~SqliteStatement() {
    if (!lent_) {
        sqlite3_finalize(statement_);
    } else if (statement_) {
        // A reset ends the run but keeps the bindings; clearing them as well means a parameter the
        // next borrower leaves unbound is NULL, not an old value.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        *lent_ = false;
    }
}

SqliteStatement& SqliteStatement::bindInteger(int index, long long value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bindText(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text, such as the temporary
    // made for a decimal, may go at once.
    sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
    sqlite3_bind_null(statement_, index);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const AttributeValue& value) {
    std::visit(
        [&](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                bindNull(index);
            } else if constexpr (std::is_same_v<T, long long>) {
                bindInteger(index, held);
            } else if constexpr (std::is_same_v<T, bool>) {
                bindInteger(index, held ? 1 : 0);
            } else if constexpr (std::is_same_v<T, Decimal>) {
                bindText(index, decimalText(held));
            } else if constexpr (std::is_same_v<T, std::string>) {
                bindText(index, held);
            } else {
                // Dates go in as whole microseconds since the clock's epoch, the unit attribute()
                // reads back: 1.5 seconds is stored as 1500000.
                auto micros =
                    std::chrono::duration_cast<std::chrono::microseconds>(held.time_since_epoch());
                bindInteger(index, micros.count());
            }
        },
        value);
    return *this;
}

platform::Result<bool> SqliteStatement::step() {
    int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    return connection_->lastError("step");
}

platform::Result<void> SqliteStatement::run() {
    platform::Result<bool> stepped = step();
    if (!stepped) {
        return stepped.error();
    }
    return {};
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

long long SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::text(int column) const {
    return std::string(textView(column));
}

std::string_view SqliteStatement::textView(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    // The size is asked for after the text, because fetching the text may convert the value and
    // change its length in bytes.
    int size = sqlite3_column_bytes(statement_, column);
    return text ? std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(size))
                : std::string_view();
}

double SqliteStatement::real(int column) const {
    return sqlite3_column_double(statement_, column);
}

AttributeValue SqliteStatement::attribute(int column, AttributeKind kind) const {
    // NULL is checked first, since SQLite would read it as 0, giving a false boolean or the epoch
    // as a date.
    if (isNull(column)) {
        return {};
    }
    switch (kind) {
    case AttributeKind::Integer:
        return integer(column);
    case AttributeKind::Boolean:
        return integer(column) != 0;
    case AttributeKind::Decimal:
        if (auto value = Decimal::parse(textView(column))) {
            return *value;
        }
        return {};
    case AttributeKind::Date:
        return Date(
            std::chrono::duration_cast<Date::duration>(std::chrono::microseconds(integer(column))));
    case AttributeKind::String:
    case AttributeKind::Object:
        return text(column);
    }
    return {};
}

platform::Result<SqliteTransaction> SqliteTransaction::begin(SqliteConnection& connection) {
    // IMMEDIATE takes the write lock at once, so the wait for another writer comes here and not at
    // the first write.
    platform::Result<void> begun = connection.exec("BEGIN IMMEDIATE");
    if (!begun) {
        return begun.error();
    }
    return SqliteTransaction(&connection);
}

SqliteTransaction::SqliteTransaction(SqliteTransaction&& other) noexcept
    : connection_(other.connection_) {
    other.connection_ = nullptr;
}

SqliteTransaction::~SqliteTransaction() {
    if (connection_) {
        (void)connection_->exec("ROLLBACK");
    }
}

platform::Result<void> SqliteTransaction::commit() {
    platform::Result<void> committed = connection_->exec("COMMIT");
    if (committed) {
        // Only a successful COMMIT disarms the rollback; after a failed one the destructor still
        // undoes the work. Once this is null, commit must not be called again.
        connection_ = nullptr;
    }
    return committed;
}

} // namespace payment::catalogue
