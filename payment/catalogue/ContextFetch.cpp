/*
 * Answers fetches by combining the store's rows with the unsaved changes in memory. candidateIds
 * gathers ids, either from one condition the loader can answer or from all stored rows of the
 * entities, and executeFetchRequest turns them into objects, drops deleted ones, tests the
 * predicate, sorts and cuts to the limit. Candidates may be too many, since the predicate weeds
 * them out, but a match missing there is lost. Fetching ids or a count takes the same path, so it
 * builds the objects too.
 */
#include "payment/catalogue/ManagedObjectContext.h"

#include "payment/catalogue/ObjectLoader.h"
#include "payment/catalogue/StoreSchema.h"
#include "payment/catalogue/TextFolding.h"

#include <algorithm>

namespace payment::catalogue {

namespace {

// Nil sorts first; values of one kind by their order; texts by the descriptor's comparison.
int compareValues(const AttributeValue& a, const AttributeValue& b, TextComparison comparison) {
    // Nil against 5 gives 0 - 1 = -1, and two nils give 0, which leaves the choice to the next
    // descriptor.
    if (isNil(a) || isNil(b)) {
        return static_cast<int>(!isNil(a)) - static_cast<int>(!isNil(b));
    }
    // Values of different kinds are ordered by their alternative's position in the variant, so the
    // std::get below is reached only when both hold text.
    if (a.index() != b.index()) {
        return static_cast<int>(a.index()) - static_cast<int>(b.index());
    }
    if (const auto* text = std::get_if<std::string>(&a)) {
        const std::string& other = std::get<std::string>(b);
        if (comparison == TextComparison::LocalizedStandard) {
            return TextFolding::localizedStandardCompare(*text, other);
        }
        return text->compare(other);
    }
    auto order = a <=> b;
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace

void ManagedObjectContext::sortObjects(Objects& objects,
                                       const std::vector<SortDescriptor>& sort) const {
    if (sort.empty()) {
        return;
    }
    // The sort is stable so that objects equal under all descriptors keep the order of the
    // candidates.
    std::stable_sort(objects.begin(), objects.end(), [&](const Ptr& a, const Ptr& b) {
        for (const SortDescriptor& descriptor : sort) {
            int order = compareValues(a->valueForKey(descriptor.key),
                                      b->valueForKey(descriptor.key), descriptor.comparison);
            if (order != 0) {
                return descriptor.ascending ? order < 0 : order > 0;
            }
        }
        return false;
    });
}

std::vector<ObjectId>
ManagedObjectContext::changedMeeting(const StoredCondition& condition,
                                     const std::vector<std::string>& entities) const {
    std::vector<ObjectId> ids;
    // Has to run before changedByValue_ is read: saving and reserving ids both reset
    // changesIndexed_ after they rename objects.
    indexChanges();
    auto found = changedByValue_.find(condition);
    if (found == changedByValue_.end()) {
        return ids;
    }
    for (const ObjectId& id : found->second) {
        // An id of another entity, or one whose object is no longer registered, is dropped here.
        if (std::find(entities.begin(), entities.end(), id.entity) != entities.end() &&
            objectRegisteredForID(id)) {
            ids.push_back(id);
        }
    }
    return ids;
}

std::vector<ObjectId>
ManagedObjectContext::insertedOf(const std::vector<std::string>& entities) const {
    std::vector<ObjectId> ids;
    for (const ObjectId& id : inserted_) {
        if (std::find(entities.begin(), entities.end(), id.entity) != entities.end()) {
            ids.push_back(id);
        }
    }
    return ids;
}

// Stored rows first by key, then the objects not saved yet; a fetch answers them in this order.
platform::Result<std::vector<ObjectId>>
ManagedObjectContext::candidateIds(const FetchRequest& request,
                                   const std::vector<std::string>& entities, Objects& read) {
    if (!coordinator_) {
        return insertedOf(entities);
    }
    platform::Result<SqliteConnection*> db = connection();
    if (!db) {
        return db.error();
    }
    ObjectLoader loader(*this, **db);
    std::vector<StoredCondition> conditions =
        request.predicate ? request.predicate->storedConditions() : std::vector<StoredCondition>{};
    // The first condition that yields ids ends the loop, and the others are left to the predicate
    // in executeFetchRequest. An empty optional moves on to the next condition, while an error
    // ends the fetch.
    for (const StoredCondition& condition : conditions) {
        platform::Result<std::optional<std::vector<ObjectId>>> stored =
            loader.storedIdsMeeting(entities, condition);
        if (!stored) {
            return stored.error();
        }
        if (!*stored) {
            continue;
        }
        std::vector<ObjectId> ids = std::move(**stored);
        std::set<ObjectId> seen(ids.begin(), ids.end());
        // An object changed in memory can meet the condition although its stored row does not, so
        // those are added. seen keeps an id found both ways from entering the result twice. Stored
        // rows that no longer meet the condition stay in the list until the predicate rejects
        // them.
        for (const ObjectId& id : changedMeeting(condition, entities)) {
            if (seen.insert(id).second) {
                ids.push_back(id);
            }
        }
        // Permanent ids compare by key alone and come before temporary ones: keys 7 and 3 with a
        // temporary T end up as 3, 7, T.
        std::stable_sort(ids.begin(), ids.end(), [](const ObjectId& a, const ObjectId& b) {
            if (a.temporary != b.temporary) {
                return b.temporary;
            }
            return a.temporary ? a < b : a.key < b.key;
        });
        return ids;
    }
    // No condition narrowed the search, so the rows of all the entities are candidates. Objects
    // put in read are matched to the ids by position, which is why the inserted ids below are
    // appended and not mixed in.
    platform::Result<std::vector<ObjectId>> stored = loader.storedIds(entities, &read);
    if (!stored) {
        return stored.error();
    }
    std::vector<ObjectId> ids = std::move(*stored);
    std::vector<ObjectId> inserted = insertedOf(entities);
    ids.insert(ids.end(), inserted.begin(), inserted.end());
    return ids;
}

platform::Result<ManagedObjectContext::Objects>
ManagedObjectContext::executeFetchRequest(const FetchRequest& request) {
    const ManagedObjectModel& model = this->model();
    if (!model.entity(request.entityName)) {
        return storeError(StoreErrorQuery, "no entity " + request.entityName);
    }
    std::vector<std::string> entities = request.includesSubentities
                                            ? model.entityAndSubentities(request.entityName)
                                            : std::vector<std::string>{request.entityName};
    Objects read;
    platform::Result<std::vector<ObjectId>> ids = candidateIds(request, entities, read);
    if (!ids) {
        return ids.error();
    }
    Objects objects;
    for (std::size_t i = 0; i < ids->size(); ++i) {
        const ObjectId& id = (*ids)[i];
        // An object whose deletion is not saved yet still has its row in the store, so it can turn
        // up among the candidates.
        if (deleted_.count(id)) {
            continue;
        }
        // An object that came along with the ids is taken over. read can be shorter than ids or
        // hold null at i, and then the id is looked up.
        platform::Result<Ptr> object =
            i < read.size() && read[i] ? std::move(read[i]) : existingObjectWithID(id);
        if (!object) {
            return object.error();
        }
        // The whole predicate is tested even on candidates found by a condition, because that
        // covered one condition and may have matched a stored value that has changed since.
        if (!request.predicate || request.predicate->evaluate(**object)) {
            objects.push_back(std::move(*object));
        }
    }
    sortObjects(objects, request.sortDescriptors);
    // The cut follows the sort, so a limit of 10 over 25 matches keeps the first 10 in sorted
    // order. A limit of 0 means no limit.
    if (request.fetchLimit > 0 && objects.size() > request.fetchLimit) {
        objects.resize(request.fetchLimit);
    }
    return objects;
}

platform::Result<std::vector<ObjectId>>
ManagedObjectContext::fetchObjectIDs(const FetchRequest& request) {
    platform::Result<Objects> objects = executeFetchRequest(request);
    if (!objects) {
        return objects.error();
    }
    std::vector<ObjectId> ids;
    for (const Ptr& object : *objects) {
        ids.push_back(object->objectID());
    }
    return ids;
}

platform::Result<std::unordered_map<long long, ObjectId>>
ManagedObjectContext::storedObjectIdsByIdentifier(const std::string& entityName) {
    const EntityDescription* entity = model().entity(entityName);
    const AttributeDescription* identifier =
        entity ? entity->attribute(StoreSchema::kIdentifierColumn) : nullptr;
    // The result is keyed by integers, so an identifier of another kind is refused. An unknown
    // entity ends here as well, with a null identifier.
    if (!identifier || identifier->kind != AttributeKind::Integer) {
        return storeError(StoreErrorQuery, "no entity with identifiers " + entityName);
    }
    platform::Result<SqliteConnection*> db = connection();
    if (!db) {
        return db.error();
    }
    return ObjectLoader(*this, **db).storedIdentifiers(model().entityAndSubentities(entityName));
}

platform::Result<size_t> ManagedObjectContext::countForFetchRequest(const FetchRequest& request) {
    platform::Result<Objects> objects = executeFetchRequest(request);
    if (!objects) {
        return objects.error();
    }
    // The limit has been applied already, so a request with a limit of 10 never counts more than
    // 10.
    return objects->size();
}

} // namespace payment::catalogue
