/*
 * Writes the catalogue into an SQLite file with hand-written statements and reads it back with one
 * join, as the yardstick for the store. Both functions open their own connection through Plain,
 * which remembers the first failure, so success needs checking only at a few points. Writing
 * creates tables and indexes, then inserts parents before children in one transaction, passing on
 * the row keys SQLite assigns.
 */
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

using payment::catalogue::StoreSchema;

// Owns a connection and the statements prepared on it. Copying is off because two owners would
// finalize and close the same handles.
class Plain {
public:
    explicit Plain(const std::filesystem::path& file) {
        ok_ = sqlite3_open(file.c_str(), &db_) == SQLITE_OK;
        // The journal mode stays with the file, but foreign_keys and synchronous hold only for
        // this connection, so each open sets them again.
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA foreign_keys = ON");
        exec("PRAGMA synchronous = FULL");
    }
    ~Plain() {
        // Statements go first, since sqlite3_close refuses to close a connection that still has
        // some. Finalizing a null one from a failed prepare does nothing.
        for (sqlite3_stmt* statement : statements_) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(db_);
    }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;

    bool ok() const { return ok_; }
    bool exec(const std::string& sql) {
        // After a failure the SQL is no longer run and the answer stays false.
        ok_ = ok_ && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        return ok_;
    }
    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        ok_ = ok_ && sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
        statements_.push_back(statement);
        return statement;
    }
    // Runs an INSERT whose texts and integers are bound in that order; the new row's key.
    long long insert(sqlite3_stmt* insert, const std::vector<const std::string*>& texts,
                     const std::vector<long long>& integers) {
        // SQLite counts parameters from 1. Texts come first, so each INSERT must name its text
        // columns before its integer ones: for a product, texts fill 1 to 3 and integers 4 to 8.
        int index = 1;
        for (const std::string* text : texts) {
            // SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so the strings must
            // live until the step is done.
            sqlite3_bind_text(insert, index++, text->data(), static_cast<int>(text->size()),
                              SQLITE_STATIC);
        }
        for (long long integer : integers) {
            sqlite3_bind_int64(insert, index++, integer);
        }
        ok_ = ok_ && sqlite3_step(insert) == SQLITE_DONE;
        // Without the reset the statement could not take the next row's values.
        sqlite3_reset(insert);
        return sqlite3_last_insert_rowid(db_);
    }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
    std::vector<sqlite3_stmt*> statements_;
};

std::string text(sqlite3_stmt* row, int column) {
    // The text is fetched before its byte count, as the count then refers to this UTF-8 form. NULL
    // becomes an empty string.
    const unsigned char* value = sqlite3_column_text(row, column);
    return value ? std::string(reinterpret_cast<const char*>(value),
                               static_cast<size_t>(sqlite3_column_bytes(row, column)))
                 : std::string();
}

} // namespace

bool writeThroughSqlite(const DownloadCatalogue& data, const std::filesystem::path& file) {
    Plain db(file);
    const auto& model = payment::catalogue::catalogueModel();
    for (const std::string& sql : StoreSchema::createStatements(model)) {
        db.exec(sql);
    }
    // The indexes exist before any row does, so the inserts include the cost of keeping them up to
    // date.
    for (const std::string& sql : StoreSchema::indexStatements(model)) {
        db.exec(sql);
    }
    const std::string vatEntity = "ValueAddedTax", shelfEntity = "ProductShelf",
                      productEntity = "Product", priceEntity = "Price";
    sqlite3_stmt* vatInsert = db.prepare("INSERT INTO ValueAddedTax (entity, label, tax, "
                                         "identifier) VALUES (?, ?, ?, ?)");
    sqlite3_stmt* shelfInsert = db.prepare("INSERT INTO ProductShelf (entity, name, identifier, "
                                           "\"order\") VALUES (?, ?, ?, ?)");
    sqlite3_stmt* productInsert =
        db.prepare("INSERT INTO Product (entity, title, subtitle, identifier, stock, color, "
                   "shelf, valueAddedTax) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* priceInsert = db.prepare("INSERT INTO Price (entity, label, value, identifier, "
                                           "product) VALUES (?, ?, ?, ?, ?)");
    // This also fails if the opening, the schema or a prepare did, so no insert runs on a null
    // statement. One transaction spares a sync to disk per row.
    if (!db.exec("BEGIN IMMEDIATE")) {
        return false;
    }
    // From the back end's VAT identifier to the row key, which is what products store.
    std::map<long long, long long> vats;
    for (const DownloadCatalogue::Vat& vat : data.vats) {
        vats[vat.identifier] =
            db.insert(vatInsert, {&vatEntity, &vat.label, &vat.rate}, {vat.identifier});
    }
    for (const DownloadCatalogue::Shelf& shelf : data.shelves) {
        long long shelfKey =
            db.insert(shelfInsert, {&shelfEntity, &shelf.name}, {shelf.identifier, shelf.order});
        for (const DownloadCatalogue::Product& product : shelf.products) {
            long long key = db.insert(
                productInsert, {&productEntity, &product.title, &product.subtitle},
                {product.identifier, product.stock, product.color, shelfKey, vats[product.vatId]});
            db.insert(priceInsert, {&priceEntity, &product.price.label, &product.price.value},
                      {product.price.identifier, key});
        }
    }
    // If an insert failed, COMMIT is skipped and closing the connection rolls everything back.
    return db.exec("COMMIT");
}

ReadBack readThroughSqlite(const std::filesystem::path& file) {
    Plain db(file);
    // With one price per product the join gives one row per product, so counting rows counts
    // products.
    sqlite3_stmt* select = db.prepare(
        "SELECT p.title, p.subtitle, p.stock, p.color, s.name, v.tax, pr.value FROM Product p "
        "LEFT JOIN ProductShelf s ON s.pk = p.shelf "
        "LEFT JOIN ValueAddedTax v ON v.pk = p.valueAddedTax "
        "LEFT JOIN Price pr ON pr.product = p.pk ORDER BY p.pk");
    ReadBack read;
    if (!db.ok()) {
        return read;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        std::string title = text(select, 0);
        std::string subtitle = text(select, 1);
        std::string shelf = text(select, 4);
        std::string tax = text(select, 5);
        std::string value = text(select, 6);
        ++read.products;
        // Product 1 adds 9 + 13 + 7 for its texts, 101 + 1 for stock and color and 0.19 for tax,
        // then 1.1 for its price: 132.29. The benchmark compares the sums exactly, so the order of
        // the additions matters.
        read.sum +=
            static_cast<double>(title.size() + subtitle.size() + shelf.size()) +
            static_cast<double>(sqlite3_column_int64(select, 2) + sqlite3_column_int64(select, 3)) +
            std::stod(tax);
        read.sum += std::stod(value);
    }
    // The loop also ends on an error, and only SQLITE_DONE means that all rows were read.
    read.ok = rc == SQLITE_DONE;
    return read;
}

} // namespace bench
