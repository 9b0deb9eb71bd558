/*
 * Decides how one changed object is synchronised, from facts that the caller has already gathered.
 * The three functions keep no state and test deletion first, so a deleted object never gets Wait;
 * after that, a missing server id of a parent can hold a product or price back.
 */
#include "payment/catalogue/SyncPolicies.h"

namespace payment::catalogue {

namespace {

NRVContextSyncPolicy nowOrWait(bool parentKnown) {
    return parentKnown ? NRVContextSyncPolicy::SyncNow : NRVContextSyncPolicy::Wait;
}

} // namespace

NRVContextSyncPolicy productSyncPolicy(const ProductSyncFacts& facts) {
    if (facts.deleting) {
        return facts.committedShelfDeleting ? NRVContextSyncPolicy::RefreshOnly
                                            : NRVContextSyncPolicy::SyncNow;
    }
    // A product moved to a shelf without a server id waits even if it has an identifier of its
    // own; only an inserted one skips this test.
    if (!facts.inserted && facts.shelfRelationChanged) {
        return nowOrWait(facts.shelfHasObtainedIdentifier);
    }
    return nowOrWait(facts.hasIdentifier || facts.shelfHasObtainedIdentifier);
}

NRVContextSyncPolicy priceSyncPolicy(const PriceSyncFacts& facts) {
    if (facts.deleting) {
        return facts.committedProductDeleting ? NRVContextSyncPolicy::RefreshOnly
                                              : NRVContextSyncPolicy::SyncNow;
    }
    // Tested before the attributes, so a price with nothing changed waits for its product too.
    if (!facts.productKnown) {
        return NRVContextSyncPolicy::Wait;
    }
    return facts.attributesChanged ? NRVContextSyncPolicy::SyncNow
                                   : NRVContextSyncPolicy::RefreshOnly;
}

NRVContextSyncPolicy plainSyncPolicy(const PlainSyncFacts& facts) {
    if (facts.deleting || facts.attributesChanged) {
        return NRVContextSyncPolicy::SyncNow;
    }
    return NRVContextSyncPolicy::RefreshOnly;
}

} // namespace payment::catalogue
