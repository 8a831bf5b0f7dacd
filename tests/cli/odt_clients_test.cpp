// What a word processor makes of the package's live fields: LibreOffice
// computes a date field itself, from the data style the package gives it,
// so the form it shows must be the one of the document's format code.
#include <gtest/gtest.h>

#include <map>

#include "cli_test_support.h"
#include "held_document.h"
#include "odt_package.h"
#include "package_tools.h"

namespace {

using namespace clitest;
using namespace awconvert;
namespace fs = std::filesystem;

TEST(OdtInLibreOffice, DateFieldsShowTheFormOfTheirFormatCode) {
    if (std::optional<std::string> missing = missingTool("soffice")) {
        GTEST_SKIP() << *missing;
    }
    fs::path dir = workDirectory();
    HeldDocument lookups;
    RenderOptions options;
    options.date = {1999, 1, 2}; // not today: the office shows its own day
    HeaderFooterCache blocks;
    OdtPackage package({"dates.aw", "dates", 0, dir.string()}, lookups, options, blocks);
    ParaFormat format;
    const std::vector<uint8_t> codes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 200};
    for (uint8_t code : codes) {
        package.beginParagraph(format);
        package.text({}, "code" + std::to_string(code) + "=");
        package.field({}, FieldPiece{static_cast<uint8_t>(FieldKind::Date), code, {}});
        package.endParagraph();
    }
    StringSink archive;
    package.write(archive);
    writeFile(dir / "dates.odt", archive.text);
    CivilDate day = today();
    ToolRun run = libreOfficeText(dir / "dates.odt", dir / "office");
    ASSERT_EQ(run.status, 0) << run.err;
    // The office's day, should the run have crossed midnight.
    CivilDate after = today();
    for (uint8_t code : codes) {
        std::string label = "code" + std::to_string(code) + "=";
        size_t at = run.out.find(label);
        ASSERT_NE(at, std::string::npos) << label << " in " << run.out;
        size_t end = run.out.find_first_of("\r\n", at);
        std::string shown = run.out.substr(at + label.size(), end - at - label.size());
        EXPECT_TRUE(shown == formatDate(day, code) || shown == formatDate(after, code))
            << "format " << int{code} << ": " << shown << ", not " << formatDate(day, code);
    }
}

} // namespace
