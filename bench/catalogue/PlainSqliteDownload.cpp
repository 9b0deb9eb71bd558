#include "bench/catalogue/Downloads.h"

#include "payment/catalogue/EntityModel.h"
#include "payment/catalogue/StoreSchema.h"

#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

class Plain {
public:
    explicit Plain(const std::filesystem::path& file) {
        ok_ = sqlite3_open(file.c_str(), &db_) == SQLITE_OK && exec("PRAGMA journal_mode = WAL") &&
              exec("PRAGMA foreign_keys = ON") && exec("PRAGMA synchronous = FULL");
        for (const std::string& sql : payment::catalogue::StoreSchema::createStatements(
                 payment::catalogue::catalogueModel())) {
            ok_ = ok_ && exec(sql);
        }
    }
    ~Plain() {
        statements_.clear();
        sqlite3_close(db_);
    }

    bool ok() const { return ok_; }
    bool exec(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_stmt* statement(const std::string& sql) {
        auto found = statements_.find(sql);
        if (found == statements_.end()) {
            sqlite3_stmt* made = nullptr;
            sqlite3_prepare_v2(db_, sql.c_str(), -1, &made, nullptr);
            found = statements_.emplace(sql, Statement(made, &sqlite3_finalize)).first;
        }
        sqlite3_reset(found->second.get());
        return found->second.get();
    }
    // The row of the table with that back-end id, else a new one: its key.
    long long upsert(const std::string& table, long long identifier) {
        sqlite3_stmt* select = statement("SELECT pk FROM \"" + table + "\" WHERE identifier = ?");
        sqlite3_bind_int64(select, 1, identifier);
        if (sqlite3_step(select) == SQLITE_ROW) {
            return sqlite3_column_int64(select, 0);
        }
        sqlite3_stmt* insert =
            statement("INSERT INTO \"" + table + "\" (entity, identifier) VALUES (?, ?)");
        sqlite3_bind_text(insert, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, identifier);
        ok_ = ok_ && sqlite3_step(insert) == SQLITE_DONE;
        return sqlite3_last_insert_rowid(db_);
    }
    // Binds texts and integers in order, then the key, and runs the update.
    void update(const std::string& sql, const std::vector<std::string>& texts,
                const std::vector<long long>& integers, long long key) {
        sqlite3_stmt* update = statement(sql);
        int index = 1;
        for (const std::string& text : texts) {
            sqlite3_bind_text(update, index++, text.c_str(), -1, SQLITE_TRANSIENT);
        }
        for (long long integer : integers) {
            sqlite3_bind_int64(update, index++, integer);
        }
        sqlite3_bind_int64(update, index, key);
        ok_ = ok_ && sqlite3_step(update) == SQLITE_DONE;
    }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
    std::map<std::string, Statement> statements_;
};

} // namespace

bool downloadThroughSqlite(const DownloadCatalogue& data, const std::filesystem::path& file) {
    Plain db(file);
    if (!db.ok() || !db.exec("BEGIN IMMEDIATE")) {
        return false;
    }
    std::map<long long, long long> vats;
    for (const DownloadCatalogue::Vat& vat : data.vats) {
        long long key = db.upsert("ValueAddedTax", vat.identifier);
        db.update("UPDATE ValueAddedTax SET label = ?, tax = ? WHERE pk = ?", {vat.label, vat.rate},
                  {}, key);
        vats[vat.identifier] = key;
    }
    for (const DownloadCatalogue::Shelf& shelf : data.shelves) {
        long long shelfKey = db.upsert("ProductShelf", shelf.identifier);
        db.update("UPDATE ProductShelf SET name = ?, \"order\" = ? WHERE pk = ?", {shelf.name},
                  {shelf.order}, shelfKey);
        for (const DownloadCatalogue::Product& product : shelf.products) {
            long long key = db.upsert("Product", product.identifier);
            db.update("UPDATE Product SET title = ?, subtitle = ?, \"order\" = ?, stock = ?, "
                      "color = ?, shelf = ?, valueAddedTax = ? WHERE pk = ?",
                      {product.title, product.subtitle},
                      {product.order, product.stock, product.color, shelfKey, vats[product.vatId]},
                      key);
            long long price = db.upsert("Price", product.price.identifier);
            db.update("UPDATE Price SET label = ?, value = ?, product = ? WHERE pk = ?",
                      {product.price.label, product.price.value}, {key}, price);
        }
    }
    return db.exec("COMMIT") && db.ok();
}

} // namespace bench
