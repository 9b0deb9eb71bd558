#pragma once

#include "payment/catalogue/NRVContextSyncPolicy.h"

namespace payment::catalogue {

// What the catalogue's policies look at, gathered from an object and its relations, so that
// the rules read as a table and can be checked as one.

struct ProductSyncFacts {
    bool deleting = false;
    // The shelf it was saved on is being deleted too: that deletion removes it on the server.
    bool committedShelfDeleting = false;
    bool inserted = false;
    bool shelfRelationChanged = false;
    bool hasIdentifier = false;
    // Its (new) shelf has a server id, or got one earlier in this commit.
    bool shelfHasObtainedIdentifier = false;
};

struct PriceSyncFacts {
    bool deleting = false;
    bool committedProductDeleting = false;
    // Its product has a committed or an obtained server id.
    bool productKnown = false;
    bool attributesChanged = false;
};

// Shelves and VAT rates depend on nothing.
struct PlainSyncFacts {
    bool deleting = false;
    bool attributesChanged = false;
};

NRVContextSyncPolicy productSyncPolicy(const ProductSyncFacts& facts);
NRVContextSyncPolicy priceSyncPolicy(const PriceSyncFacts& facts);
NRVContextSyncPolicy plainSyncPolicy(const PlainSyncFacts& facts);

} // namespace payment::catalogue
