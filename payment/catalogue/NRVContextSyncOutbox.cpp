/*
 * Translates between objects of the dirty context and outbox rows with a JSON payload, so that
 * changes outlive a restart. While commits run, entries_ holds the working copy of each change,
 * and writing or dropping an entry updates the store alongside it. After a restart the rows are
 * read back, their objects are found or made, and values and relations are applied to them.
 * Unsaved objects are linked by change id, because their temporary ids are not the same after a
 * restart.
 */
#include "payment/catalogue/NRVContextSyncManager.h"
#include "platform/foundation/Log.h"

namespace payment::catalogue {

namespace {

using nlohmann::json;

// Decimals are stored as text so that no digits are lost to floating point. A value of another
// type becomes null, which payloadOf leaves out.
json attributeJson(const AttributeValue& value) {
    if (const auto* integer = std::get_if<long long>(&value)) {
        return *integer;
    }
    if (const auto* flag = std::get_if<bool>(&value)) {
        return *flag;
    }
    if (const auto* amount = std::get_if<Decimal>(&value)) {
        return amount->toString();
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    return nullptr;
}

// The attribute's kind decides what is accepted, and a mismatch gives an empty value instead of a
// conversion. For a decimal, the text "12.50" is parsed, while the JSON number 12.5 yields
// nothing.
AttributeValue attributeValue(const json& value, AttributeKind kind) {
    switch (kind) {
    case AttributeKind::Integer:
        if (value.is_number_integer()) {
            return value.get<long long>();
        }
        break;
    case AttributeKind::Boolean:
        if (value.is_boolean()) {
            return value.get<bool>();
        }
        break;
    case AttributeKind::Decimal:
        if (value.is_string()) {
            if (auto amount = Decimal::parse(value.get_ref<const std::string&>())) {
                return *amount;
            }
        }
        break;
    case AttributeKind::String:
    case AttributeKind::Object:
        if (value.is_string()) {
            return value.get<std::string>();
        }
        break;
    case AttributeKind::Date:
        break;
    }
    return std::monostate{};
}

} // namespace

json NRVContextSyncManager::payloadOf(const Ptr& object) const {
    json attributes = json::object();
    json relations = json::object();
    // A deletion needs no values, since the row's entity and key identify the object. Both maps
    // are still present, so the payload keeps one shape.
    if (!object || object->isDeleted()) {
        return {{"attributes", attributes}, {"relations", relations}};
    }
    for (const auto& attribute : object->entity().attributes) {
        json value = attributeJson(object->valueForKey(attribute.name));
        if (!value.is_null()) {
            attributes[attribute.name] = std::move(value);
        }
    }
    for (const auto& relation : object->entity().relations) {
        // Only to-one relations are recorded; to-many ones are treated like an empty target.
        ToOneValue target = relation.toMany ? std::nullopt : object->toOneId(relation.name);
        if (!target) {
            continue;
        }
        auto waiting = entries_.find(*target);
        if (!target->temporary) {
            // An unsaved target is named by its own outbox change, for example {"change": 7}, and
            // restoreEntry turns 7 back into the object made for that row. A change id of zero
            // means there is no row to name.
            relations[relation.name] = {{"entity", target->entity}, {"key", target->key}};
        } else if (waiting != entries_.end() && waiting->second.changeId) {
            relations[relation.name] = {{"change", waiting->second.changeId}};
        }
    }
    return {{"attributes", attributes}, {"relations", relations}};
}

// Brings the entry up to date with the object as it is now and stores it. The caller sets
// operation and state beforehand, as neither is touched here.
void NRVContextSyncManager::writeEntry(const ObjectId& id) {
    OutboxEntry& entry = entries_[id];
    entry.entity = id.entity;
    // An insertion gets no key, since its temporary one could not be looked up after a restart.
    entry.objectKey = id.temporary ? std::nullopt : std::optional(id.key);
    entry.payload = payloadOf(dirtyContext_->objectRegisteredForID(id));
    // The payload was just rebuilt from scratch, so the mark has to be added again on each write
    // or a restart would forget that the server may already know the object.
    if (uncertainInsertions_.count(id)) {
        entry.payload["uncertain"] = true;
    }
    // A failed write is logged and the commit carries on with the entry in memory.
    if (auto written = outbox_->put(entry); !written) {
        platform::log("sync: the outbox could not keep a " + id.entity.str() +
                      " change: " + written.error().description);
    }
}

// Ends the tracking of a change that is confirmed or needs no call. The pause and the uncertain
// mark go too, even if there was no entry.
void NRVContextSyncManager::dropEntry(const ObjectId& id) {
    auto found = entries_.find(id);
    if (found != entries_.end() && found->second.changeId) {
        if (auto removed = outbox_->remove(found->second.changeId); !removed) {
            platform::log("sync: the outbox could not drop a " + id.entity.str() + " change");
        }
    }
    if (found != entries_.end()) {
        entries_.erase(found);
    }
    notBefore_.erase(id);
    uncertainInsertions_.erase(id);
}

// Each call makes a new object for every insertion still stored, so it belongs once after start,
// before new edits are committed.
platform::Result<size_t> NRVContextSyncManager::resumePendingChanges() {
    auto rows = outbox_->entries();
    if (!rows) {
        return rows.error();
    }
    // Objects are all made in a first round and filled in a second, because a row may point at a
    // later one: change 3 can name change 5 as its parent.
    std::map<long long, Ptr> made;
    for (OutboxEntry& entry : *rows) {
        Ptr object;
        if (entry.operation == OutboxOperation::Insert) {
            object = dirtyContext_->insertNewObjectForEntityForName(entry.entity);
        } else if (entry.objectKey) {
            auto stored =
                dirtyContext_->existingObjectWithID({entry.entity, *entry.objectKey, false});
            object = stored ? *stored : nullptr;
        }
        if (!object) {
            // Its object is gone from the store: there is nothing left to carry.
            (void)outbox_->remove(entry.changeId);
            continue;
        }
        made[entry.changeId] = object;
    }
    for (OutboxEntry& entry : *rows) {
        auto found = made.find(entry.changeId);
        if (found != made.end()) {
            restoreEntry(entry, made);
        }
    }
    return made.size();
}

// Makes one change of the outbox again on its object in the dirty context.
void NRVContextSyncManager::restoreEntry(OutboxEntry& entry, std::map<long long, Ptr>& made) {
    // The caller has checked that this change has an object, so the lookup does not add an empty
    // one.
    const Ptr& object = made[entry.changeId];
    const json& attributes = entry.payload.value("attributes", json::object());
    const json& relations = entry.payload.value("relations", json::object());
    if (entry.operation == OutboxOperation::Delete) {
        dirtyContext_->deleteObject(object);
    } else {
        for (const auto& attribute : object->entity().attributes) {
            auto value = attributes.find(attribute.name);
            // An attribute missing from the payload is left as the object has it.
            if (value != attributes.end()) {
                object->setValueForKey(attribute.name, attributeValue(*value, attribute.kind));
            }
        }
        for (const auto& [key, target] : relations.items()) {
            Ptr related;
            // A target is either another resumed change or a stored object given by entity and
            // key.
            if (target.contains("change") && target["change"].is_number_integer()) {
                auto waiting = made.find(target["change"].get<long long>());
                related = waiting == made.end() ? nullptr : waiting->second;
            } else if (target.value("key", json()).is_number_integer()) {
                auto stored = dirtyContext_->existingObjectWithID(
                    {target.value("entity", ""), target["key"].get<long long>(), false});
                related = stored ? *stored : nullptr;
            }
            // If the target was not found, the relation stays as it is and the rest of the change
            // is still restored.
            if (related) {
                object->setToOne(key, related);
            }
        }
    }
    const ObjectId& id = object->objectID();
    // A row still in flight was sent without its outcome being recorded; the stored mark covers
    // doubts from earlier attempts. It matters only for insertions, where a blind repeat could
    // create the object twice.
    bool uncertain =
        entry.state == OutboxState::InFlight || entry.payload.value("uncertain", false);
    if (entry.operation == OutboxOperation::Insert && uncertain) {
        uncertainInsertions_.insert(id);
    }
    // Nothing is in flight after a restart, so that state falls back to pending, while a failed
    // change stays failed. No pause is restored, so both are due at the next commit.
    entry.state = entry.state == OutboxState::Failed ? OutboxState::Failed : OutboxState::Pending;
    // Filed under the object's present id, which is new for an insertion, while the change id
    // still ties it to its row.
    entries_[id] = entry;
}

} // namespace payment::catalogue
