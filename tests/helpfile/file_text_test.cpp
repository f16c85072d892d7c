// Text at the file boundary: page bytes to UTF-8 and UTF-8 text files back
// to page bytes, and the choice the locale makes.
#include "helpfile/file_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// When utf8 is false, page is not compared: the test then expects the output to be left as it was.
struct ReadCase {
    const char* what;
    std::string file;
    bool utf8;
    std::string page;
};

TEST(FileText, Utf8TextFilesBecomePageBytes) {
    const ReadCase cases[] = {
        {"ASCII stays as it is", "Keys\r\n\tF1\n", true, "Keys\r\n\tF1\n"},
        {"a letter with a code page 437 form", "Caf\xC3\xA9", true, "Caf\x82"},
        {"box drawing", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90", true, "\xDA\xC4\xBF"},
        {"a character code page 437 lacks", "\xE2\x82\xAC 5", true, "? 5"},
        {"an arrow whose byte is markup",
         "a\xE2\x86\x90"
         "b",
         true, "a?b"},
        {"a face whose byte is a control", "\xE2\x98\xBA", true, "?"},
        {"a byte order mark is dropped", "\xEF\xBB\xBFhi", true, "hi"},
        {"a look-alike takes its byte", "\xCE\xB2", true, "\xE1"},
        {"code page 437 bytes are not UTF-8", "Caf\x82", false, ""},
        {"a cut-off character is not UTF-8", "ab\xE2\x94", false, ""},
        {"an overlong form is not UTF-8", "\xC0\xAF", false, ""},
    };
    for (const ReadCase& c : cases) {
        // A refused file must leave this marker in place, not clear it: "Caf\x82" returns false
        // and page still reads "untouched".
        std::string page = "untouched";
        EXPECT_EQ(utf8ToPageText(c.file, page), c.utf8) << c.what;
        EXPECT_EQ(page, c.utf8 ? c.page : "untouched") << c.what;
    }
}

TEST(FileText, PageBytesBecomeUtf8WithTheirLineEnds) {
    EXPECT_EQ(pageTextToUtf8("Caf\x82\r\n\t\xDA\n"), "Caf\xC3\xA9\r\n\t\xE2\x94\x8C\n");
    // The explicit length 2 keeps the zero byte, where a bare literal would end. Byte 1 becomes
    // the three-byte face and byte 0 a space. The way back differs: the table above reads that
    // face as '?'.
    EXPECT_EQ(pageTextToUtf8(std::string("\x01\x00", 2)), "\xE2\x98\xBA ");
}

// A saved page follows the system; how a text file is read is the content's
// (utf8ToPageText above, whatever the encoding in force).
TEST(FileText, TheEncodingInForceDecidesWhatIsWritten) {
    // The encoding outlives each call, so it is set before each conversion, and put to RAW at the
    // end lest UTF8 carry over into later tests.
    setFileTextEncoding(FileTextEncoding::RAW);
    EXPECT_EQ(pageTextToFileText("Caf\x82"), "Caf\x82");
    setFileTextEncoding(FileTextEncoding::UTF8);
    EXPECT_EQ(pageTextToFileText("Caf\x82"), "Caf\xC3\xA9");
    setFileTextEncoding(FileTextEncoding::RAW);
}

#ifndef _WIN32
TEST(FileText, TheLocaleChoosesTheEncoding) {
    // Copied into a string, since a later setlocale call may overwrite what the returned pointer
    // refers to.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_EQ(localeFileTextEncoding(), FileTextEncoding::RAW);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) {
        EXPECT_EQ(localeFileTextEncoding(), FileTextEncoding::UTF8);
    } else {
        // Records a failure without leaving the test, so the saved locale is still restored below.
        ADD_FAILURE() << "no C.UTF-8 locale on this machine";
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}
#endif

}  // namespace
