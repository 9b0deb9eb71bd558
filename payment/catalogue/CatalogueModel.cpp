/*
 * Builds the model of the catalogue and its sales in code: for each entity its attributes, its
 * relations and a function that makes an empty object of its class. Three functions add the
 * entities group by group to one model, which catalogueModel builds on first use and then shares.
 * Entities refer to each other by name only, so a relation may name an entity that a later group
 * adds. Each relation is declared on both sides, each side naming the other as its inverse, and
 * the two must be changed together.
 */
#include "payment/catalogue/EntityModel.h"
#include "payment/catalogue/ModelOnlyEntities.h"
#include "payment/catalogue/ZUDCustomTransactionItem.h"
#include "payment/catalogue/ZUDPrice.h"
#include "payment/catalogue/ZUDProduct.h"
#include "payment/catalogue/ZUDProductShelf.h"
#include "payment/catalogue/ZUDProductTransactionItem.h"
#include "payment/catalogue/ZUDTransaction.h"
#include "payment/catalogue/ZUDValueAddedTax.h"

namespace payment::catalogue {

namespace {

using K = AttributeKind;

// Hides the class behind a function without arguments, so that entities of different classes fit
// into one list. It requires T to derive from ManagedObject and to be constructible without
// arguments; each call gives a new object.
template <class T> std::function<std::shared_ptr<ManagedObject>()> maker() {
    return [] {
        return std::make_shared<T>();
    };
}

// A link to at most one object. The inverse is the relation's name on the target: one("shelf",
// "ProductShelf", "products") on Product belongs to many("products", "Product", "shelf") on
// ProductShelf.
RelationDescription one(std::string name, std::string target, std::string inverse) {
    return {std::move(name), std::move(target), false, std::move(inverse), DeleteRule::Nullify};
}

// A link to any number of objects. The rule says what becomes of them when the owner is deleted;
// by default they stay and only lose the link.
RelationDescription many(std::string name, std::string target, std::string inverse,
                         DeleteRule rule = DeleteRule::Nullify) {
    return {std::move(name), std::move(target), true, std::move(inverse), rule};
}

// The attribute names are also the keys under which safeSetValues looks for values in a back-end
// record, and the kinds decide what it accepts. Renaming an attribute here means its value is no
// longer found under the old key, and no refusal is reported for that.
void addCatalogue(ManagedObjectModel& m) {
    m.addEntity({"ProductShelf",
                 "",
                 false,
                 {{"identifier", K::Integer}, {"name", K::String}, {"order", K::Integer}},
                 {many("authorizedAgents", "SalesAgent", "accessibleShelfs"),
                  many("products", "Product", "shelf")},
                 maker<ZUDProductShelf>()});
    // A product is on one shelf and has one rate at a time, but can have several prices. Its
    // integer identifier, like those of the other entities in this group, fits the numeric ids by
    // which the download matches records to objects.
    m.addEntity({"Product",
                 "",
                 false,
                 {{"identifier", K::Integer},
                  {"availability", K::Integer},
                  {"color", K::Integer},
                  {"imageUrl", K::String},
                  {"title", K::String},
                  {"order", K::Integer},
                  {"stock", K::Integer},
                  {"subtitle", K::String},
                  {"temporary", K::Boolean}},
                 {many("prices", "Price", "product"), one("shelf", "ProductShelf", "products"),
                  one("valueAddedTax", "ValueAddedTax", "products"),
                  many("variantGroups", "ProductVariantGroup", "product")},
                 maker<ZUDProduct>()});
    // The amount is a decimal, so text that does not parse as one is refused and the old value
    // stays, whereas text for an integer attribute is not refused.
    m.addEntity({"Price",
                 "",
                 false,
                 {{"identifier", K::Integer}, {"label", K::String}, {"value", K::Decimal}},
                 {one("product", "Product", "prices"),
                  many("transactionItems", "ProductTransactionItem", "productPrice")},
                 maker<ZUDPrice>()});
    // defaultVAT is an integer although it reads like a flag; a JSON true arrives in it as 1.
    m.addEntity({"ValueAddedTax",
                 "",
                 false,
                 {{"identifier", K::Integer},
                  {"label", K::String},
                  {"tax", K::Decimal},
                  {"defaultVAT", K::Integer}},
                 {many("products", "Product", "valueAddedTax")},
                 maker<ZUDValueAddedTax>()});
}

// Identifiers are text in this group, not integers as in the catalogue. The date attributes cannot
// be filled from back-end values, because the conversion refuses dates, so they have to be set
// directly.
void addSale(ManagedObjectModel& m) {
    // The items are the only relation in the model with the cascade rule: they go when their
    // transaction is deleted, while the customer, address, details and agent stay. The link to the
    // details is to one object on both sides.
    m.addEntity({"Transaction",
                 "",
                 false,
                 {{"date", K::Date},
                  {"identifier", K::String},
                  {"paymentType", K::Integer},
                  {"totalAmount", K::Decimal},
                  {"isCompleted", K::Boolean}},
                 {one("customer", "Customer", "transactions"),
                  one("deliveryAddress", "Address", "transactionDelivery"),
                  one("detail", "TransactionDetails", "transaction"),
                  many("items", "TransactionItem", "transaction", DeleteRule::Cascade),
                  one("salesAgent", "SalesAgent", "transactions")},
                 maker<ZUDTransaction>()});
    // Holds what both kinds of item below share, among it the link to the transaction, so
    // Transaction needs a single items relation for the two. No other entity has the third field
    // set.
    m.addEntity({"TransactionItem",
                 "",
                 true,
                 {{"identifier", K::String}, {"quantity", K::Integer}, {"date", K::Date}},
                 {one("transaction", "Transaction", "items")},
                 maker<ZUDTransactionItem>()});
    // Adds links but no attributes. The item points at a price, not at a product; the product is
    // reached through the price's own product relation.
    m.addEntity({"ProductTransactionItem",
                 "TransactionItem",
                 false,
                 {},
                 {one("productPrice", "Price", "transactionItems"),
                  many("productVariants", "ProductVariant", "transactions")},
                 maker<ZUDProductTransactionItem>()});
    // Has no link into the catalogue, so the label, price and tax are stored in the item itself.
    // valueAddedTax is a decimal here, not a relation as it is on Product, and vatId is a plain
    // number that nothing ties to a ValueAddedTax object.
    m.addEntity({"CustomTransactionItem",
                 "TransactionItem",
                 false,
                 {{"label", K::String},
                  {"price", K::Decimal},
                  {"currencyCode", K::String},
                  {"valueAddedTax", K::Decimal},
                  {"valueAddedTaxLabel", K::String},
                  {"vatId", K::Integer}},
                 {},
                 maker<ZUDCustomTransactionItem>()});
}

// Relations of the two groups above already name some of these entities as targets, such as
// SalesAgent on ProductShelf and Customer on Transaction. Leaving one out would leave those
// relations without a target.
void addModelOnly(ManagedObjectModel& m) {
    // salesAgents and masterSalesAgent are two sides of one relation from this entity to itself:
    // an agent has at most one master and any number of agents below it.
    m.addEntity({"SalesAgent",
                 "",
                 false,
                 {{"email", K::String},
                  {"identifier", K::String},
                  {"imageUrl", K::String},
                  {"nameFirst", K::String},
                  {"nameSur", K::String},
                  {"permissions", K::Integer}},
                 {many("accessibleShelfs", "ProductShelf", "authorizedAgents"),
                  many("transactions", "Transaction", "salesAgent"),
                  many("salesAgents", "SalesAgent", "masterSalesAgent"),
                  one("masterSalesAgent", "SalesAgent", "salesAgents")},
                 maker<ZUDSalesAgent>()});
    // All three relations keep the default rule, so deleting a customer leaves the addresses, tags
    // and transactions in place without a customer.
    m.addEntity(
        {"Customer",
         "",
         false,
         {{"company", K::String},
          {"email", K::String},
          {"identifier", K::String},
          {"nameFirst", K::String},
          {"nameSur", K::String},
          {"phone", K::String},
          {"salutation", K::String},
          {"lastTransactionsFetchDate", K::Date}},
         {many("addresses", "Address", "customer"), many("tags", "CustomerTags", "customer"),
          many("transactions", "Transaction", "customer")},
         maker<ZUDCustomer>()});
    m.addEntity({"CustomerTags",
                 "",
                 false,
                 {{"identifier", K::String}, {"label", K::String}, {"value", K::String}},
                 {one("customer", "Customer", "tags")},
                 maker<ZUDCustomerTags>()});
    // transactionDelivery leads to many transactions despite its singular name, as one address can
    // be the delivery address of several.
    m.addEntity({"Address",
                 "",
                 false,
                 {{"city", K::String},
                  {"company", K::String},
                  {"countryCode", K::String},
                  {"identifier", K::String},
                  {"state", K::String},
                  {"street", K::String},
                  {"streetSecondary", K::String},
                  {"zipCode", K::String},
                  {"type", K::Integer}},
                 {one("customer", "Customer", "addresses"),
                  many("transactionDelivery", "Transaction", "deliveryAddress")},
                 maker<ZUDAddress>()});
    // Variants hang below a product in two steps, the group and then the variant; a variant has no
    // direct link to the product.
    m.addEntity({"ProductVariantGroup",
                 "",
                 false,
                 {{"identifier", K::String}, {"label", K::String}},
                 {one("product", "Product", "variantGroups"),
                  many("variants", "ProductVariant", "variantGroup")},
                 maker<ZUDProductVariantGroup>()});
    // Many on both sides: an item can carry several variants, and a variant can appear in many
    // items.
    m.addEntity({"ProductVariant",
                 "",
                 false,
                 {{"identifier", K::String}, {"label", K::String}},
                 {many("transactions", "ProductTransactionItem", "productVariants"),
                  one("variantGroup", "ProductVariantGroup", "variants")},
                 maker<ZUDProductVariant>()});
    // An attribute of the Object kind takes text as it is and refuses JSON numbers and booleans,
    // just as a string attribute does.
    m.addEntity(
        {"TransactionDetails",
         "",
         false,
         {{"identifier", K::String}, {"signaturePath", K::Object}, {"statistics", K::Object}},
         {one("transaction", "Transaction", "detail")},
         maker<ZUDTransactionDetails>()});
}

// Every group has to be added before the model is handed out, because relations cross between
// them: Price in the first names ProductTransactionItem in the second.
ManagedObjectModel buildModel() {
    ManagedObjectModel model;
    addCatalogue(model);
    addSale(model);
    addModelOnly(model);
    return model;
}

} // namespace

// The model is built once, even when several threads ask for it first at the same time, and it
// stays at the same address until the program ends, so references to it can be kept. It is const
// because all callers share it.
const ManagedObjectModel& catalogueModel() {
    static const ManagedObjectModel model = buildModel();
    return model;
}

} // namespace payment::catalogue
