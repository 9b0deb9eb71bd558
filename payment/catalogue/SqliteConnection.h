#pragma once

#include "payment/catalogue/StoreValue.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace payment::catalogue {

inline constexpr const char* kStoreErrorDomain = "de.brellis.Dizivud.StoreError";

// Codes of store errors.
enum StoreErrorCode : long {
    StoreErrorOpen = 1,
    StoreErrorQuery = 2,
    StoreErrorLocked = 3,
    StoreErrorVersion = 4,
    StoreErrorNoStore = 5,
    StoreErrorInvalidValue = 6,
    StoreErrorNotFound = 7,
};

platform::Error storeError(long code, std::string description);

class SqliteStatement;

// One connection to the store file. SQL text is fixed by our code; every outside value goes
// in as a bound parameter. Statements are compiled once per connection and kept: a statement
// handed out is lent, and goes back to the connection reset when the caller is done with it.
class SqliteConnection {
public:
    enum class Mode { ReadWrite, ReadOnly };
    static platform::Result<std::unique_ptr<SqliteConnection>>
    open(const std::filesystem::path& path, Mode mode = Mode::ReadWrite);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    platform::Result<void> exec(const std::string& sql);
    platform::Result<SqliteStatement> prepare(const std::string& sql);
    long long lastInsertRowId() const;
    sqlite3* handle() const { return db_; }
    platform::Error lastError(const std::string& what) const;

private:
    struct Kept {
        sqlite3_stmt* statement = nullptr;
        bool lent = false;
    };

    explicit SqliteConnection(sqlite3* db) : db_(db) {}

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, Kept> kept_;
};

class SqliteStatement {
public:
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    ~SqliteStatement();

    // Parameters count from 1. Decimals are stored as their exact text, dates as seconds.
    SqliteStatement& bind(int index, const AttributeValue& value);
    SqliteStatement& bindInteger(int index, long long value);
    SqliteStatement& bindText(int index, std::string_view value);
    SqliteStatement& bindNull(int index);
    // True when a row is ready, false when done.
    platform::Result<bool> step();
    platform::Result<void> run();
    bool isNull(int column) const;
    long long integer(int column) const;
    std::string text(int column) const;
    // Valid until the statement next steps, is reset or ends.
    std::string_view textView(int column) const;
    double real(int column) const;
    // A column read as the given attribute kind; a text that does not read as a decimal is nil.
    AttributeValue attribute(int column, AttributeKind kind) const;

private:
    friend class SqliteConnection;
    SqliteStatement(SqliteConnection* connection, sqlite3_stmt* statement, bool* lent)
        : connection_(connection), statement_(statement), lent_(lent) {}
    SqliteConnection* connection_;
    sqlite3_stmt* statement_;
    // The connection's mark of a kept statement: given back rather than finalised.
    bool* lent_;
};

// BEGIN IMMEDIATE .. COMMIT; rolled back unless committed.
class SqliteTransaction {
public:
    static platform::Result<SqliteTransaction> begin(SqliteConnection& connection);
    SqliteTransaction(SqliteTransaction&& other) noexcept;
    SqliteTransaction& operator=(SqliteTransaction&&) = delete;
    ~SqliteTransaction();
    platform::Result<void> commit();

private:
    explicit SqliteTransaction(SqliteConnection* connection) : connection_(connection) {}
    SqliteConnection* connection_;
};

} // namespace payment::catalogue
