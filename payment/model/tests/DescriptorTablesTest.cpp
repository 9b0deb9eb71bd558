/*
 * Checks how record classes share the descriptor tables that drive their JSON reading and writing.
 * One test makes two objects of each listed class and expects both to point to the same table. The
 * other looks inside the tables of related plain and image classes, to be sure that each names its
 * own member class and that sharing does not spread from one class to the other.
 */
#include "payment/model/JSONObjectArrayDescriptor.h"
#include "payment/model/KLVJSAccountDetails.h"
#include "payment/model/KLVJSHistoryDetailItem.h"
#include "payment/model/KLVJSHistoryListResponse.h"
#include "payment/model/KLVJSSignupImageTableSection.h"
#include "payment/model/KLVJSSignupTableImageSectionField.h"
#include "payment/model/KLVJSSignupTableSection.h"
#include "payment/model/KLVJSSignupUploadImageScreen.h"
#include "payment/model/NRVJSCard.h"
#include "payment/model/NRVJSProduct.h"
#include "payment/model/NRVJSVat.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace payment {
namespace {

// Holds a maker instead of an object, because the test needs two separate objects of each class.
struct ClassCase {
    const char* name;
    std::function<std::shared_ptr<NRVJSONObject>()> make;
};

// The class is fixed by the template argument, so the lambda captures nothing, and its result
// converts to the base pointer that lets one loop handle all classes.
template <class T> ClassCase of(const char* name) {
    return {name, [] {
                return std::make_shared<T>();
            }};
}

// Every object of a class reads and writes by the one table its class built.
TEST(DescriptorTables, AClassBuildsItsTableOnceForAllItsObjects) {
    const ClassCase cases[] = {
        of<KLVJSHistoryListResponse>("history page"),
        of<KLVJSHistoryListItem>("history row"),
        of<KLVJSHistoryDetailItem>("history detail"),
        of<KLVJSAccountDetails>("account"),
        of<NRVJSVat>("rate"),
        of<NRVJSProduct>("product"),
        of<NRVJSCard>("card"),
        of<KLVJSSignupGenericTableScreen>("table screen"),
        of<KLVJSSignupUploadImageScreen>("upload screen"),
        of<KLVJSSignupTableSection>("section"),
        of<KLVJSSignupImageTableSection>("image section"),
    };
    for (const ClassCase& c : cases) {
        auto first = c.make();
        auto second = c.make();
        ASSERT_TRUE(first->jsonDescriptors()) << c.name;
        // Compares addresses, so two tables with equal contents would not pass.
        EXPECT_EQ(first->jsonDescriptors(), second->jsonDescriptors()) << c.name;
    }
}

// Two classes whose tables differ only in the class of a member keep tables of their own.
TEST(DescriptorTables, ImageFormsKeepTablesOfTheirOwn) {
    // The cast is unchecked and holds only while the rule for "sections" is an array descriptor. A
    // table without that entry makes at() throw.
    auto sectionsOf = [](const NRVJSONObject& screen) {
        const auto& rule = screen.jsonDescriptors()->at("sections");
        return static_cast<const JSONObjectArrayDescriptor&>(*rule).memberValidationClass();
    };
    KLVJSSignupGenericTableScreen table;
    KLVJSSignupUploadImageScreen upload;
    // Classes are told apart by address, which works because recordClass() returns a reference to
    // the same object on each call.
    EXPECT_EQ(sectionsOf(table).recordClass, &KLVJSSignupTableSection::recordClass());
    EXPECT_EQ(sectionsOf(upload).recordClass, &KLVJSSignupImageTableSection::recordClass());

    auto fieldsOf = [](const NRVJSONObject& section) {
        const auto& rule = section.jsonDescriptors()->at("fields");
        return static_cast<const JSONObjectArrayDescriptor&>(*rule).memberValidationClass();
    };
    KLVJSSignupTableSection plain;
    KLVJSSignupImageTableSection images;
    // The same check one level down: the two section classes must also name different field
    // classes, or image fields would be read as plain ones.
    EXPECT_EQ(fieldsOf(plain).recordClass, &KLVJSSignupTableSectionField::recordClass());
    EXPECT_EQ(fieldsOf(images).recordClass, &KLVJSSignupTableImageSectionField::recordClass());
}

} // namespace
} // namespace payment
