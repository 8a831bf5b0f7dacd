#include "records_renderer.h"

namespace awconvert {

namespace {

void listStream(std::string &out, const RecordStream &stream, std::optional<size_t> appendixStart) {
    for (size_t i = 0; i < stream.records.size(); ++i) {
        if (appendixStart && *appendixStart == i) {
            out += "# footnotes\n";
        }
        out += awhost::toString(stream.records[i]);
        out += '\n';
    }
    for (const awhost::Problem &problem : stream.problems) {
        out += "! " + awhost::toString(problem) + "\n";
    }
}

} // namespace

std::string renderRecords(const ConvertedDocument &document) {
    std::string out;
    listStream(out, document.main, document.appendixStart);
    for (const auto &[number, block] : document.blocks) {
        out += "# header/footer block " + std::to_string(number) + "\n";
        listStream(out, block, std::nullopt);
    }
    return out;
}

} // namespace awconvert
