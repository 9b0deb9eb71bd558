#pragma once

#include "payment/catalogue/NRVContextSyncServerDelegate.h"
#include "payment/catalogue/ZUDCustomTransactionItem.h"
#include "payment/catalogue/ZUDPrice.h"
#include "payment/catalogue/ZUDProduct.h"
#include "payment/catalogue/ZUDProductShelf.h"
#include "payment/catalogue/ZUDValueAddedTax.h"
#include "payment/model/NRVJSCustomItem.h"
#include "payment/model/NRVJSPrice.h"
#include "payment/model/NRVJSProduct.h"
#include "payment/model/NRVJSShelf.h"
#include "payment/model/NRVJSVat.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace payment {
class NRVCashierWebService;
class ZUDResourceManager;
} // namespace payment

namespace payment::catalogue {

inline constexpr const char* kZUDServerSyncErrorDomain = "de.brellis.Dizivud.ServerSyncError";

// The catalogue's side of the sync with the back end: for each changed shelf, product, price
// and VAT rate it decides whether to call the back end now, later or not at all, makes the
// call, uploads product pictures, and repairs the relations of confirmed objects from the
// answers. It also turns store objects into back-end records.
class ZUDServerSyncManager : public NRVContextSyncServerDelegate,
                             public std::enable_shared_from_this<ZUDServerSyncManager> {
public:
    // Where the calls go and where product pictures are cached.
    struct Services {
        std::function<NRVCashierWebService&()> webService;
        std::shared_ptr<ZUDResourceManager> resourceManager;
    };

    explicit ZUDServerSyncManager(Services services) : services_(std::move(services)) {}

    // Records.
    static std::shared_ptr<NRVJSShelf> jsonShelfFromZUDProductShelf(const ZUDProductShelf& shelf);
    std::shared_ptr<NRVJSProduct> jsonProductFromZUDProduct(const ZUDProduct& product,
                                                            bool includingPrices = true) const;
    static std::shared_ptr<NRVJSPrice> jsonPriceFromZUDPrice(const ZUDPrice& price);
    static std::shared_ptr<NRVJSVat> jsonVatFromZUDVat(const ZUDValueAddedTax& vat);
    // The free line item of a custom item: label, unit price text, quantity and VAT id; none
    // for no item.
    static std::shared_ptr<NRVJSCustomItem>
    jsonCustomItemFromCustomTransactionItem(const std::shared_ptr<ZUDCustomTransactionItem>& item);

    static platform::Error errorForErrorCode(unsigned long code);

    // The server delegate of the context sync manager.
    NRVContextSyncPolicy syncManagerSyncPolicyForObject(NRVContextSyncManager& manager,
                                                        const ManagedObject::Ptr& object) override;
    void syncManagerSyncInsertionOfNewObject(NRVContextSyncManager& manager,
                                             const ManagedObject::Ptr& object,
                                             ServerAnswerCompletion completion) override;
    void syncManagerSyncChangesOfObject(NRVContextSyncManager& manager,
                                        const ManagedObject::Ptr& object,
                                        ServerAnswerCompletion completion) override;
    void syncManagerSyncDeletionOfObject(NRVContextSyncManager& manager,
                                         const ManagedObject::Ptr& object,
                                         ServerDeletionCompletion completion) override;
    void syncManagerEnsureIntegrityOfRelationshipsOfCleanObject(
        NRVContextSyncManager& manager, const ManagedObject::Ptr& cleanObject,
        const std::optional<ServerAnswer>& answer) override;
    void syncManagerReconcileInsertionOfObject(NRVContextSyncManager& manager,
                                               const ManagedObject::Ptr& object,
                                               ServerAnswerCompletion completion) override;

    // Identifiers as the policies and calls see them.
    static std::optional<long long> committedIdentifierForObject(const ManagedObject::Ptr& object);
    std::optional<long long> obtainedIdentifierForObject(const ManagedObject::Ptr& object) const;
    std::optional<long long>
    committedOrObtainedIdentifierForObject(const ManagedObject::Ptr& object) const;

    // Uploads the picture cached under `localUrl` for the answered product and moves the cached
    // file to the server's address. A failed upload keeps the local picture: the product is
    // answered with its local address and reported in pendingPictureUploads().
    void syncImageWithImageUrlString(const std::string& localUrl,
                                     const std::shared_ptr<NRVJSProduct>& product,
                                     ServerAnswerCompletion completion);
    // Server ids of products whose picture is still only on this till.
    const std::set<long long>& pendingPictureUploads() const { return pendingPictures_; }

private:
    NRVContextSyncPolicy policyForProduct(const ZUDProduct& product) const;
    NRVContextSyncPolicy policyForPrice(const ZUDPrice& price) const;

    void insertShelf(const ZUDProductShelf& shelf, ServerAnswerCompletion completion);
    void insertProduct(const ZUDProduct& product, ServerAnswerCompletion completion);
    void insertPrice(const ZUDPrice& price, ServerAnswerCompletion completion);
    void insertVat(const ZUDValueAddedTax& vat, ServerAnswerCompletion completion);
    void changeShelf(const std::shared_ptr<ZUDProductShelf>& shelf,
                     ServerAnswerCompletion completion);
    void changeProduct(const ZUDProduct& product, ServerAnswerCompletion completion);
    void deleteProduct(const ManagedObject::Ptr& clean, ServerDeletionCompletion completion);
    void repairProduct(ZUDProduct& product, const ServerAnswer& answer);
    void repairPrice(ZUDPrice& price, const ServerAnswer& answer);
    // The record of the back end that a lost create made, when it made one.
    void findCreatedRecord(const ManagedObject::Ptr& object, ServerAnswerCompletion found,
                           std::function<void()> notFound);

    NRVCashierWebService& webService() const { return services_.webService(); }

    Services services_;
    // The sync manager of the running call, for the identifier look-ups.
    NRVContextSyncManager* manager_ = nullptr;
    std::set<long long> pendingPictures_;
};

// Whether any attribute (not a relation) differs from its committed value; every attribute
// of a new object counts.
bool attributesChanged(const ManagedObject& object);

} // namespace payment::catalogue
