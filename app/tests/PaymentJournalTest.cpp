// The record of open card payments on disk: what a later start reads back, its privacy, and a
// damaged file.
#include "app/PaymentJournal.h"
#include "app/tests/TestDoubles.h"
#include "platform/foundation/tests/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

// Reads in binary so the comparison is byte for byte. A file that cannot be opened gives an empty
// string.
std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Keeps the nine permission bits and drops the file type. A failed stat gives 0, which matches
// neither of the modes the test expects.
unsigned modeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

} // namespace

TEST(PaymentJournal, AnotherStartReadsEveryPaymentAsItWasLeft) {
    platform::test::TempDir dir;
    const auto file = dir / "till/payments/payments.json";
    // The ids are kept outside the block because they must outlive the first journal: the second
    // one is asked for the payments by the same ids.
    uint64_t open = 0;
    uint64_t approved = 0;
    {
        PaymentJournal journal(file);
        open = journal.add("A17", "12.50", "EUR");
        journal.setCheckout(open, "6f1c-client");
        approved = journal.add("B18", "9.90", "EUR");
        journal.setCheckout(approved, "77aa-client");
        journal.setApproved(approved, "KL7Q2M");
        // C19 is added and removed again before the restart, so the count of 2 below also shows
        // that a removal reaches the disk.
        uint64_t delivered = journal.add("C19", "1.00", "EUR");
        journal.remove(delivered);
    }
    PaymentJournal again(file);
    ASSERT_EQ(again.payments().size(), 2u);
    const auto* first = again.find(open);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->reference, "A17");
    EXPECT_EQ(first->amount, "12.50");
    EXPECT_EQ(first->currency, "EUR");
    EXPECT_EQ(first->checkout, "6f1c-client");
    EXPECT_EQ(first->outcome, PaymentJournal::Outcome::unknown);
    EXPECT_FALSE(first->transaction);
    const auto* second = again.find(approved);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->outcome, PaymentJournal::Outcome::approved);
    EXPECT_EQ(second->transaction, "KL7Q2M");
    // Ids have to go on rising across starts; a reused one would let a late call for an old
    // payment change a new one.
    EXPECT_GT(again.add("D20", "2.00", "EUR"), approved) << "a new payment never takes an old id";
}

TEST(PaymentJournal, TheFileIsTheOwnersAloneInAFolderOfItsOwn) {
    platform::test::TempDir dir;
    // Neither `till` nor `payments` exists yet, so the journal has to create the folders itself,
    // the innermost with mode 0700.
    const auto file = dir / "till/payments/payments.json";
    PaymentJournal journal(file);
    journal.add("A17", "12.50", "EUR");
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left beside it";
}

TEST(PaymentJournal, AFileItCannotReadIsSetAsideNotOverwritten) {
    // In turn: JSON that breaks off, an object where an array belongs, an id that is text, an
    // entry without a reference, and a negative id, which the unsigned id type cannot hold.
    const char* damaged[] = {"{\"reference\": \"A17\"", "{}", "[{\"id\": \"one\"}]",
                             "[{\"id\": 1}]", "[{\"id\": -1, \"reference\": \"A17\"}]"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        platform::test::TempDir dir;
        const auto file = dir / "payments.json";
        // The stream is a temporary and closes at the end of the statement, so the text is on disk
        // before the journal opens the file.
        std::ofstream(file) << text;
        apptest::LogCapture log;
        PaymentJournal journal(file);
        EXPECT_TRUE(journal.payments().empty());
        EXPECT_TRUE(log.contains("the record of open card payments cannot be read; it is kept as " +
                                 file.string() + ".unreadable"));
        // Adding a payment makes the journal write again. The damaged text must survive that write
        // under its new name, which is why the comparison comes after it.
        journal.add("B18", "9.90", "EUR");
        EXPECT_EQ(contentsOf(dir / "payments.json.unreadable"), text);
    }
}

TEST(PaymentJournal, AFolderOthersCanWriteInIsRefusedAndSaidSo) {
    platform::test::TempDir dir;
    // The mode is set by a separate chmod because the umask would take bits away from a folder's
    // mode at creation.
    std::filesystem::create_directory(dir / "shared");
    ::chmod((dir / "shared").c_str(), 0777);
    apptest::LogCapture log;
    PaymentJournal journal(dir / "shared" / "payments.json");
    // The refusal does not reach the caller as an exception: add returns, the file is missing, and
    // the log says why.
    journal.add("A17", "12.50", "EUR");
    EXPECT_FALSE(std::filesystem::exists(dir / "shared" / "payments.json"));
    EXPECT_TRUE(log.contains("the record of open card payments cannot be written: Cannot keep"));
}
