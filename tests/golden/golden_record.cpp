/*
 * Plays a host that reads a document and writes down what it got as text, with long content
 * reduced to SHA-256 digests. The main stream comes first, because its decoded records tell which
 * blocks, links and graphics to ask for next; these are gathered in one struct that the later
 * steps only read. Those steps share one session, so their order is part of the record. A second
 * session may then read the main stream again in one-byte reads. Comparing two such texts line by
 * line gives the first place where they part.
 */
#include "golden_record.h"

#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "records.h"
#include "sha256.h"
#include "test_session.h"

namespace awgolden {

namespace {

// A stream's figures: its digest, its length and every call's size,
// progress and result.  Calls are written size/percent, with the result
// after a "!" when it is not 0; "-" for a percent the call left alone.
struct StreamPrint {
    Sha256 digest;
    uint64_t bytes = 0;
    std::string calls;
    uint64_t callCount = 0;

    void add(const awhost::FillResult &call) {
        digest.add(call.bytes.data(), call.bytes.size());
        // The length counts the bytes delivered, while the sizes line shows the size the call
        // reported, so both are recorded.
        bytes += call.bytes.size();
        // A blank goes before each call but the first: two calls of 512 bytes at 40 percent and 0
        // bytes at 100 give "512/40 0/100".
        calls += calls.empty() ? "" : " ";
        calls += std::to_string(call.size) + "/";
        calls += call.percent == awhost::FillResult::kPercentUntouched ? "-" : std::to_string(call.percent);
        if (call.result != AW_OK) {
            calls += "!" + std::to_string(call.result);
        }
        // The mark follows the figures of a call whose clean() is false, so such a call changes
        // the record even when its bytes are the same.
        if (!call.clean()) {
            calls += "#stray";
        }
        ++callCount;
    }

    // Call this once, after the last add(): hexDigest() spends the digest. It yields two lines, so
    // a difference in the totals shows apart from one in the list of calls.
    std::string text(std::string_view name) {
        return std::string(name) + " bytes=" + std::to_string(bytes) + " calls=" + std::to_string(callCount) +
               " sha256=" + digest.hexDigest() + "\n" + std::string(name) + " sizes " + calls + "\n";
    }
};

// What the main stream tells the host to ask for afterwards.
struct Announced {
    // The ordered map and set fix the order of the later reads by number and by name, whatever the
    // order of the announcements, and drop repeats.
    std::map<int32_t, int32_t> blocks; // block number -> kind (0 header, 1 footer)
    int32_t highestLink = 0;
    std::set<std::string> objects; // picture names of embedded graphics
};

void noteRecords(const std::vector<uint8_t> &bytes, Announced &announced) {
    awhost::Decoded decoded = awhost::decodeRecords(bytes);
    for (const awhost::Record &record : decoded.records) {
        if (const auto *hf = record.get<awhost::HeaderFooter>()) {
            if (hf->headerBlock >= 0) {
                // emplace() keeps the first entry, so a block number announced again, even as the
                // other kind, is read once with the kind it had first.
                announced.blocks.emplace(hf->headerBlock, 0);
            }
            if (hf->footerBlock >= 0) {
                announced.blocks.emplace(hf->footerBlock, 1);
            }
        } else if (const auto *link = record.get<awhost::Hyperlink>(); link != nullptr && link->isStart) {
            // Starting from 0, the maximum stays 0 for a document without links, and
            // activateLinks() then tries number 1 alone.
            announced.highestLink = std::max(announced.highestLink, link->number);
        } else if (const auto *picture = record.get<awhost::Picture>(); picture != nullptr && picture->flag == 2) {
            announced.objects.insert(picture->name);
        }
    }
}

// Reads the main stream to its end; a call that fails or writes nothing ends it.
std::string readMain(awhost::TestSession &session, std::string_view name, std::vector<uint8_t> *all) {
    StreamPrint print;
    // The bound keeps a reader that never reports an end from hanging the test.
    for (int i = 0; i < 10'000'000; ++i) {
        awhost::FillResult call = session.fill();
        print.add(call);
        if (all != nullptr) {
            all->insert(all->end(), call.bytes.begin(), call.bytes.end());
        }
        // The closing call is added to the print before this check, so the record also holds how
        // the stream ended. Reaching 100 percent does not stop this loop, unlike the one in
        // readBlocks().
        if (call.result != AW_OK || call.size == 0) {
            break;
        }
    }
    return print.text(name);
}

std::string readBlocks(awhost::TestSession &session, const Announced &announced) {
    std::string out;
    for (const auto &[number, kind] : announced.blocks) {
        std::string name = "block " + std::to_string(number) + " kind " + std::to_string(kind);
        int32_t opened = session.openStream(kind, number);
        out += name + " open " + std::to_string(opened) + "\n";
        // A block that does not open gets no stream lines, but its open and close results are
        // still recorded.
        if (opened == AW_OK) {
            StreamPrint print;
            for (int i = 0; i < 1'000'000; ++i) {
                awhost::FillResult call = session.fill();
                print.add(call);
                // A block also ends at 100 percent, so no further empty call is made or recorded
                // after it.
                if (call.result != AW_OK || call.size == 0 || call.percent == 100) {
                    break;
                }
            }
            out += print.text(name);
        }
        out += name + " close " + std::to_string(session.closeStream(kind)) + "\n";
    }
    return out;
}

std::string activateLinks(awhost::TestSession &session, const Announced &announced) {
    Sha256 digest;
    // One past the highest number too: a number without a link does nothing.
    for (int32_t n = 1; n <= announced.highestLink + 1; ++n) {
        // The session's lists keep what earlier links added, so their lengths are taken before
        // hotspot() runs. If three jumps were there and this link adds one, only index 3 goes into
        // the digest.
        size_t jumps = session.jumps.targets().size();
        size_t messages = session.window.messages().size();
        size_t boxes = session.window.messageBoxes().size();
        digest.add("link " + std::to_string(n) + " result " + std::to_string(session.hotspot(n)) + "\n");
        for (size_t i = jumps; i < session.jumps.targets().size(); ++i) {
            digest.add("jump " + session.jumps.targets()[i] + "\n");
        }
        for (size_t i = messages; i < session.window.messages().size(); ++i) {
            const awhost::WindowMessage &m = session.window.messages()[i];
            digest.add("message " + std::to_string(m.message) + " " + std::to_string(m.wParam) + " " + m.text + "\n");
        }
        for (size_t i = boxes; i < session.window.messageBoxes().size(); ++i) {
            const awhost::MessageBoxCall &b = session.window.messageBoxes()[i];
            digest.add("box " + b.text + "|" + b.caption + "|" + std::to_string(b.type) + "\n");
        }
    }
    return "links " + std::to_string(announced.highestLink) + " sha256=" + digest.hexDigest() + "\n";
}

std::string readObjects(awhost::TestSession &session, const Announced &announced) {
    std::string out;
    for (const std::string &name : announced.objects) {
        // The sub-stream is a struct of function pointers, each of which takes the struct itself
        // as its first argument.
        std::optional<GraphicsSubStream> object = session.registry.makeSubStream(name.c_str(), session.context());
        if (!object) {
            out += "object " + name + " no template\n";
            continue;
        }
        Sha256 digest;
        uint64_t bytes = 0;
        int32_t opened = object->open(&*object);
        std::vector<char> buffer(4096);
        int32_t got = 0;
        // Nothing is read unless open answered 1; got then stays 0 and the digest is that of no
        // bytes. Otherwise the loop leaves the last answer in got, 0 or negative, and the "last"
        // figure shows which one ended the read.
        while (opened == 1 && (got = object->read(&*object, buffer.data(), static_cast<int32_t>(buffer.size()))) > 0) {
            digest.add(buffer.data(), static_cast<size_t>(got));
            bytes += static_cast<uint64_t>(got);
        }
        // The page-size line as the filter leaves it.
        char line[64] = "AG_PAGESIZE 850 990";
        object->filterLine(&*object, line, 2);
        int32_t closed = object->close(&*object);
        out += "object " + name + " open " + std::to_string(opened) + " bytes=" + std::to_string(bytes) + " last " +
               std::to_string(got) + " sha256=" + digest.hexDigest() + " filtered \"" + line + "\" close " +
               std::to_string(closed) + "\n";
    }
    return out;
}

std::string requestLog(const awhost::TestSession &session) {
    Sha256 digest;
    for (const awhost::RequestEntry &entry : session.registry.log()) {
        // The separators and the line feed keep neighbouring fields apart, so that codes 1 and 12
        // cannot run together with their details into the same text.
        digest.add(std::to_string(entry.code) + "|" + entry.detail + "|" + std::to_string(entry.answer) + "\n");
    }
    return "requests " + std::to_string(session.registry.log().size()) + " sha256=" + digest.hexDigest() + "\n";
}

} // namespace

std::string recordDocument(std::string_view document, const RecordOptions &options) {
    std::string out;
    {
        awhost::TestSession session;
        int32_t opened = session.open(document);
        out += "open " + std::to_string(opened) + "\n";
        std::vector<uint8_t> all;
        out += readMain(session, "main", &all);
        // The log is taken before the blocks, links and objects are read, so nothing those steps
        // add to it enters this digest.
        out += requestLog(session);
        Announced announced;
        noteRecords(all, announced);
        out += readBlocks(session, announced);
        out += activateLinks(session, announced);
        out += readObjects(session, announced);
    }
    // The first session has ended with its block above, so the two reads never overlap.
    if (options.oneByteReads) {
        // The stream is declared before the session that reads from it and so outlives it. The
        // limit is set before open(), so reads made while opening are cut to one byte too.
        awhost::TestStream stream(document);
        stream.setMaxBytesPerRead(1);
        awhost::TestSession session;
        int32_t opened = session.open(stream.stream(), stream.size());
        out += "open " + std::to_string(opened) + " one-byte reads\n";
        out += readMain(session, "main1", nullptr);
    }
    return out;
}

std::string firstDifference(std::string_view expected, std::string_view actual) {
    std::istringstream e{std::string(expected)};
    std::istringstream a{std::string(actual)};
    std::string le, la;
    for (int line = 1;; ++line) {
        bool he = static_cast<bool>(std::getline(e, le));
        bool ha = static_cast<bool>(std::getline(a, la));
        if (!he && !ha) {
            return {};
        }
        // The flags are tested as well as the texts, because a failed getline() can leave an empty
        // or an old string that happens to equal the other side.
        if (!he || !ha || le != la) {
            // A sizes line grows with the number of calls, so long lines are cut to 300 characters
            // to keep the message readable.
            auto cut = [](const std::string &s) { return s.size() > 300 ? s.substr(0, 300) + "..." : s; };
            return "line " + std::to_string(line) + ":\n  expected: " + (he ? cut(le) : "(end)") +
                   "\n  actual:   " + (ha ? cut(la) : "(end)");
        }
    }
}

} // namespace awgolden
