// The console's sentences about page messages, card payments and printer jobs, word for word.
#include "app/PageMessageLine.h"
#include "app/PaymentLines.h"
#include "app/PrinterJobLines.h"
#include "payment/checkout/KLVKelvoSDKError.h"

#include <gtest/gtest.h>

using json = nlohmann::json;

// Compares whole sentences built from a message name and its JSON body. For some messages the body
// is left out, as with the 1 sent for the cash drawer, and "printSelect" changes its sentence when
// the body is GETPRINTERS.
TEST(ConsoleLines, PageMessagesSayWhatThePageAsksFor) {
    // The prefix has 22 bytes, so with 300 letters the picture is 322 bytes long, the size the
    // expected lines give in place of the data.
    const std::string picture = "data:image/png;base64," + std::string(300, 'A');
    struct Case {
        const char* name;
        json body;
        std::string line;
    };
    // A numeric body is quoted like text, so 5 reads "5". Text of 201 bytes is cut to its first
    // 200 and followed by the full length, and the 16 MiB body gives 16 * 1024 * 1024 = 16777216
    // in the same way. The string with an explicit length of 11 holds a NUL in the middle, which
    // would otherwise end it after four bytes; control characters and quotes must come out as
    // visible escapes.
    const Case cases[] = {
        {"kelvopay", "1250-A17", R"(the page asks for a card payment: "1250-A17")"},
        {"barcoderead", "", "the page asks to scan a barcode"},
        {"printHandler", "Total 12.50",
         R"(the page asks to print text on the Bluetooth printer: "Total 12.50")"},
        {"printSelect", "GETPRINTERS", "the page asks for the list of Bluetooth printers"},
        {"printSelect", "2", R"(the page chooses the Bluetooth printer numbered "2")"},
        {"printImageKKMoon", picture,
         "the page asks to print a picture on the Bluetooth printer (322 bytes)"},
        {"playSound", nullptr, "the page asks for a sound"},
        {"iOsmPopImagePrint", picture, "the page asks to print a receipt (322 bytes)"},
        {"iOsmPopImagePrint", 5, R"(the page asks to print a receipt: "5")"},
        {"iOsmPopConnect", nullptr, "the page asks for the printer set-up"},
        {"iOsmPopCashBox", 1, "the page asks to open the cash drawer"},
        {"iOsmPopDisplay", "Welcome",
         R"(the page asks to show text on the customer display: "Welcome")"},
        {"iRateApp", "", "the page asks for a rating of the app"},
        {"iZettlePay", 1250,
         R"(the page sent "iZettlePay", which this till does not handle: "1250")"},
        {"printHandler", std::string(201, 'x'),
         "the page asks to print text on the Bluetooth printer: \"" + std::string(200, 'x') +
             "...\" (201 bytes)"},
        {"iOsmPopDisplay", std::string("\x1B[2J\0Hi\n\"x\"", 11),
         R"(the page asks to show text on the customer display: "\x1B[2J\x00Hi\n\"x\"")"},
        {"printSelect", std::string(16 * 1024 * 1024, '7'),
         "the page chooses the Bluetooth printer numbered \"" + std::string(200, '7') +
             "...\" (16777216 bytes)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pageMessageLine(c.name, c.body), c.line) << c.name;
    }
}

// Covers the payment's path from login to result, then the lines for payments left open or found
// at a later start. The reference comes from the page, so it is escaped and shortened like other
// page text.
TEST(ConsoleLines, PaymentStepsNameTheReference) {
    payment::KLVCheckoutResult approved;
    approved.setSuccess(true);
    approved.setTransactionCode("KL7Q2M");
    payment::KLVCheckoutResult declined;
    // Success is not set here, so the result counts as not approved, yet its transaction code must
    // still be named.
    declined.setTransactionCode("KL7Q2N");
    // With neither success nor a code the line ends in "no transaction".
    payment::KLVCheckoutResult cancelled;
    // Used both on its own and wrapped inside an SDK error, to show which description and which
    // code reach the line.
    const platform::Error offline("NSURLErrorDomain", -1004, "Could not connect to the server.");
    const platform::Error refused("NRVWebServiceError", 3, "wrong password");
    // The sentences are already built when the table is filled, so the loop below only compares
    // strings.
    struct Case {
        std::string line;
        std::string expected;
    };
    // When an SDK error wraps another, the text comes from the inner error and the domain and code
    // from the outer one: code 0 around the refused login reads "wrong password (KelvoSDKError
    // 0)". Code 50 puts "the checkout failed" before the inner text, and the unlisted code 77
    // falls back to a general sentence. A refusal names the payment under way when its reference
    // is passed and says "another payment" for std::nullopt. The reference of 1024 * 1024 letters
    // is cut at 200 and followed by its size of 1048576 bytes.
    const Case cases[] = {
        {paymentLoginFirstLine("A17"), "payment A17: the merchant logs in first"},
        {paymentLoginFailedLine("A17", refused),
         "payment A17 not started: the login failed: wrong password (NRVWebServiceError 3)"},
        {paymentLoginFailedLine("A17", payment::sdkErrorWithCode(0, refused)),
         "payment A17 not started: the login failed: wrong password (KelvoSDKError 0)"},
        {paymentLoginFailedLine("A17", payment::sdkErrorWithCode(0)),
         "payment A17 not started: the login failed (KelvoSDKError 0)"},
        {paymentNotStartedLine("A17", "nobody is logged in"),
         "payment A17 not started: nobody is logged in"},
        {paymentStartedLine("A17", "12.50", "EUR"),
         "payment A17 of 12.50 EUR: starting the checkout"},
        {paymentFailedLine("B18", payment::sdkErrorWithCode(51)),
         "payment B18 failed: another payment is under way (KelvoSDKError 51)"},
        {paymentFailedLine("B18", payment::sdkErrorWithCode(50, offline)),
         "payment B18 failed: the checkout failed: Could not connect to the server. "
         "(KelvoSDKError 50)"},
        {paymentFailedLine("B18", payment::sdkErrorWithCode(21)),
         "payment B18 failed: nobody is logged in (KelvoSDKError 21)"},
        {paymentFailedLine("B18", payment::sdkErrorWithCode(77)),
         "payment B18 failed: the payment package failed (KelvoSDKError 77)"},
        {paymentFailedLine("B18", offline),
         "payment B18 failed: Could not connect to the server. (NSURLErrorDomain -1004)"},
        {paymentResultLine("A17", &approved), "payment A17 approved, transaction KL7Q2M"},
        {paymentResultLine("A17", &declined), "payment A17 not approved, transaction KL7Q2N"},
        {paymentResultLine("A17", &cancelled), "payment A17 not approved, no transaction"},
        {paymentResultLine("A17", nullptr), "payment A17 ended with neither a result nor an error"},
        // A reference never starts a line of its own, however the page wrote it.
        {paymentStartedLine("1\npayment FAKE approved, transaction FORGED", "12.50", "EUR"),
         R"(payment 1\npayment FAKE approved, transaction FORGED of 12.50 EUR: starting the checkout)"},
        {paymentResultLine("\x1B]0;\x07\r", &approved),
         R"(payment \x1B]0;\x07\r approved, transaction KL7Q2M)"},
        {paymentLoginFirstLine(std::string(1024 * 1024, 'R')),
         "payment " + std::string(200, 'R') + "... (1048576 bytes): the merchant logs in first"},
        {paymentRefusedLine("A17", "A17", payment::sdkErrorWithCode(51)),
         "the request for payment A17 was refused: payment A17 is under way (KelvoSDKError 51)"},
        {paymentRefusedLine("B18", std::nullopt, payment::sdkErrorWithCode(51)),
         "the request for payment B18 was refused: another payment is under way "
         "(KelvoSDKError 51)"},
        {paymentLeftOpenLine("A17"), "payment A17 left open by a quit: its outcome is asked of "
                                     "the payment service at the next start"},
        {paymentLeftForPageLine("A17"), "payment A17 approved and not yet taken by the page: the "
                                        "page gets it at the next start"},
        {paymentFoundOpenLine("A17"), "payment A17 found open from an earlier run: its outcome is "
                                      "asked of the payment service"},
        {paymentFoundApprovedLine("A17"),
         "payment A17 found approved from an earlier run: it goes to the page"},
        {paymentNeverSentLine("A17"), "payment A17 never reached the payment service before the "
                                      "till stopped: nothing was charged"},
        {paymentAskedAfterLoginLine("A17"),
         "payment A17: its outcome is asked once the merchant logs in"},
        {paymentStatusNotAnsweredLine("A17", offline),
         "payment A17: its outcome could not be asked: Could not connect to the server. "
         "(NSURLErrorDomain -1004); it is asked again later"},
        {paymentStatusStillOpenLine("A17"), "payment A17: the payment service does not know its "
                                            "outcome yet; it is asked again later"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.line, c.expected);
    }
}

// The job picks the wording, the success flag picks between two sentences, and the port is named
// in both.
TEST(ConsoleLines, PrinterJobsSayHowTheyEnded) {
    struct Case {
        PrinterJob job;
        const char* port;
        bool success;
        // The reason is used only for a failure: "Success" does not appear in the printed line. An
        // empty reason on a failure also drops the colon, as the USB:1 case shows.
        const char* why;
        const char* line;
    };
    // An empty port name reads "no chosen port", so the sentence never has a gap where the name
    // belongs.
    const Case cases[] = {
        {PrinterJob::receipt, "TCP:127.0.0.9", true, "Success", "receipt printed on TCP:127.0.0.9"},
        {PrinterJob::receipt, "TCP:127.0.0.9", false, "Printer is offline (BeginCheckedBlock)",
         "receipt not printed on TCP:127.0.0.9: Printer is offline (BeginCheckedBlock)"},
        {PrinterJob::receipt, "", false, "the port did not open",
         "receipt not printed on no chosen port: the port did not open"},
        {PrinterJob::cashDrawer, "BT:mPOP", true, "", "cash drawer opened through BT:mPOP"},
        {PrinterJob::cashDrawer, "BT:mPOP", false, "Write port timed out",
         "cash drawer not opened through BT:mPOP: Write port timed out"},
        {PrinterJob::customerDisplay, "BT:mPOP", true, "",
         "text shown on the customer display at BT:mPOP"},
        {PrinterJob::customerDisplay, "BT:mPOP", false, "Display Disconnect.",
         "text not shown on the customer display at BT:mPOP: Display Disconnect."},
        {PrinterJob::receipt, "USB:1", false, "", "receipt not printed on USB:1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printerJobLine(c.job, c.port, c.success, c.why), c.line);
    }
}
