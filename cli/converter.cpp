#include "converter.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <sys/stat.h>

#include "appendix_finder.h"
#include "document_format.h"
#include "document_lookups.h"
#include "docx_renderer.h"
#include "file_stream.h"
#include "flow_builder.h"
#include "graphic_extraction.h"
#include "html_renderer.h"
#include "json_renderer.h"
#include "markdown_renderer.h"
#include "odt_renderer.h"
#include "output_file.h"
#include "progress.h"
#include "records_renderer.h"
#include "session.h"
#include "spool.h"
#include "text_renderer.h"

namespace awconvert {

namespace fs = std::filesystem;

namespace {

// Leading blanks count towards these bytes: before the 6 characters of *BEGIN there can be at most
// 58.
constexpr size_t kHeadBytes = 64;
// The last line must begin within this many final bytes, trailing blanks and zero bytes included.
constexpr size_t kTailBytes = 512;

std::string stemOf(const std::string &path) {
    std::string stem = fs::path(path).stem().string();
    // A path such as "docs/" has no file name and gives "document"; "a.tar.gz" gives "a.tar".
    return stem.empty() ? "document" : stem;
}

// ---- Checks made before the reader sees the document ------------------------

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// What may follow a document's end line: blanks, NULs, and the end-of-file
// byte (0x1A) that DOS programs wrote after it.
bool isTrailer(char c) { return isBlank(c) || c == '\0' || c == '\x1a'; }

// A document begins with its start line.
std::string checkStartLine(std::string_view head) {
    size_t at = 0;
    while (at < head.size() && isBlank(head[at])) {
        ++at;
    }
    std::string_view rest = head.substr(at);
    if (rest.starts_with("*BEGIN") || rest.starts_with("*START")) {
        return {};
    }
    return "not a document of this format: it does not begin with a *BEGIN or *START line";
}

// ... and ends with its "*END" line; a document cut short anywhere lacks it.
bool endsWithEndLine(std::string_view tail) {
    size_t end = tail.size();
    while (end > 0 && isTrailer(tail[end - 1])) {
        --end;
    }
    std::string_view body = tail.substr(0, end);
    size_t lineStart = body.rfind('\n');
    std::string_view last = lineStart == std::string_view::npos ? body : body.substr(lineStart + 1);
    return last.starts_with("*END");
}

// Reads count bytes at offset; fewer at the end of the file.
std::string readAt(awhost::FileStream &file, int32_t offset, size_t count) {
    std::string bytes(count, '\0');
    size_t done = 0;
    if (file.seek(offset, 0) != 0) {
        return {};
    }
    while (done < count) {
        // A read may bring fewer bytes than asked for, so it is repeated until the count is
        // reached or nothing more comes. The end of the file and a failure both end the loop; the
        // caller asks the file for its error.
        int32_t got = file.read(bytes.data() + done, static_cast<int32_t>(count - done));
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

// Whether a line of the file begins with word.
bool hasLineStartingWith(awhost::FileStream &file, std::string_view word) {
    constexpr size_t kChunk = 64 * 1024;
    std::string wanted = "\n" + std::string(word);
    for (int32_t at = 0; at < file.size(); at += static_cast<int32_t>(kChunk)) {
        // Each chunk starts a little early, so that no line start is missed
        // where two chunks meet.
        int32_t from = std::max<int32_t>(0, at - static_cast<int32_t>(wanted.size()));
        if (readAt(file, from, kChunk + static_cast<size_t>(at - from)).find(wanted) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The reasons the file system gives name the file, which every message
// names already.
std::string withoutPath(std::string reason, const std::string &path) {
    if (size_t at = reason.find(" " + path); at != std::string::npos) {
        reason.erase(at, path.size() + 1);
    }
    return reason;
}

// What the file shows of its end before the reader reads it.
struct DocumentEnd {
    bool endLine = false; // it ends with its *END line
    bool textEnd = false; // it has the line that ends its text (looked for only without an end line)
};

// Why the file cannot be converted at all, or nothing; the file is opened
// and stands at its start when it can.
std::string openDocument(const std::string &path, awhost::FileStream &file, DocumentEnd &end) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::string("cannot open: ") + std::strerror(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return "not a regular file (a directory)";
    }
    if (!S_ISREG(info.st_mode)) {
        return "not a regular file";
    }
    if (info.st_size == 0) {
        return "empty";
    }
    if (info.st_size > INT32_MAX) {
        return "too large (" + ProgressBar::formatBytes(static_cast<double>(info.st_size)) +
               "): documents must be smaller than 2 GiB";
    }
    if (!file.open(path)) {
        return withoutPath(file.error(), path);
    }
    if (file.size() == 0) {
        return "empty";
    }
    std::string head = readAt(file, 0, kHeadBytes);
    int32_t tailStart =
        file.size() > static_cast<int32_t>(kTailBytes) ? file.size() - static_cast<int32_t>(kTailBytes) : 0;
    end.endLine = endsWithEndLine(readAt(file, tailStart, kTailBytes));
    end.textEnd = !end.endLine && hasLineStartingWith(file, "<end_flow");
    if (head.empty() || file.seek(0, 0) != 0) {
        return "cannot read: " + withoutPath(file.error(), path);
    }
    return checkStartLine(head);
}

// ---- Damaged documents ---------------------------------------------------------

// What a damaged document lost, as far as can be told: the file holds the
// document up to where it was cut off, so the size of what is missing is
// not known, only where the text stopped.
struct Damage {
    int64_t size = 0;                 // the bytes the file holds
    bool cutOff = false;              // its *END line is missing
    bool textEnded = false;           // the line that ends its text is there
    bool defaultLayout = false;       // read on a default page: its page layout was cut off
    std::optional<int32_t> stoppedAt; // the reader stopped at a fault, this far through (percent)
    bool any() const { return cutOff || stoppedAt.has_value(); }
};

// One line in the document's terms, e.g. "cut off after 1.2 KiB, in the
// middle of its text: converted up to the cut".
std::string describeDamage(const Damage &d, bool nothingRead) {
    bool stoppedEarly = d.stoppedAt && *d.stoppedAt < 100;
    std::string at = d.stoppedAt ? std::to_string(*d.stoppedAt) + " %" : std::string();
    std::string size = ProgressBar::formatBytes(static_cast<double>(d.size));
    std::string what;
    if (d.cutOff) {
        what = d.textEnded   ? std::string("cut off after the end of its text (the *END line is missing)")
               : nothingRead ? "cut off after " + size + ", before its text begins"
                             : "cut off after " + size + ", in the middle of its text";
        if (stoppedEarly) {
            what += ", and unreadable after " + at + " of what is there";
        }
    } else {
        what = stoppedEarly ? "damaged after " + at + " of the document" : "damaged after the end of its text";
    }
    if (nothingRead) {
        return what + ": nothing of it could be converted";
    }
    std::string kept = stoppedEarly ? "converted up to there"
                       : d.textEnded || !d.cutOff
                           ? (d.stoppedAt ? "the text is complete, its footnotes are not" : "the text is complete")
                           : "converted up to the cut";
    if (d.defaultLayout) {
        kept += " (on a default page: the document's page layout was cut off)";
    }
    return what + ": " + kept;
}

// A document cut off before its page layout cannot be opened, since every
// document has one.  This stream gives the reader the file up to the end
// of its last whole tag (what follows it was cut in the middle, perhaps in
// a string that would run on into anything added) and then a page layout
// of the defaults, so that the text before the cut can be read.
class DefaultLayoutStream {
public:
    explicit DefaultLayoutStream(awhost::FileStream &file) : file_(file), kept_(lastWholeTagEnd(file)) {
        layout_ = kept_ > 0 ? "<section>\n" : "\n<section>\n";
        if (kept_ == 0) {
            kept_ = file.size();
        }
        handle_.stream.read = readEntry;
        handle_.stream.seek = seekEntry;
        handle_.stream.tell = tellEntry;
        handle_.owner = this;
    }
    DefaultLayoutStream(const DefaultLayoutStream &) = delete;
    DefaultLayoutStream &operator=(const DefaultLayoutStream &) = delete;

    InputStream *stream() { return &handle_.stream; }
    int32_t size() const { return kept_ + static_cast<int32_t>(layout_.size()); }

private:
    struct Handle {
        InputStream stream; // first: the reader's pointer leads back to the handle
        DefaultLayoutStream *owner;
    };
    static DefaultLayoutStream &owner(InputStream *stream) { return *reinterpret_cast<Handle *>(stream)->owner; }

    // Just past the last ">" and line feed (a tag's end) in the file's last
    // 64 KiB; 0 when there is none.
    static int32_t lastWholeTagEnd(awhost::FileStream &file) {
        constexpr int32_t kLook = 64 * 1024;
        int32_t from = std::max<int32_t>(0, file.size() - kLook);
        std::string tail = readAt(file, from, static_cast<size_t>(file.size() - from));
        size_t at = tail.rfind(">\n");
        file.seek(0, 0);
        return at == std::string::npos ? 0 : from + static_cast<int32_t>(at) + 2;
    }

    static int32_t readEntry(InputStream *stream, void *buffer, int32_t count) {
        DefaultLayoutStream &self = owner(stream);
        if (count <= 0) {
            return 0;
        }
        int32_t got = 0;
        if (self.position_ < self.kept_) {
            got = self.file_.read(buffer, std::min(count, self.kept_ - self.position_));
        } else {
            size_t from = std::min(static_cast<size_t>(self.position_ - self.kept_), self.layout_.size());
            size_t n = std::min(static_cast<size_t>(count), self.layout_.size() - from);
            std::memcpy(buffer, self.layout_.data() + from, n);
            got = static_cast<int32_t>(n);
        }
        if (got > 0) {
            self.position_ += got;
        }
        return got;
    }
    static int32_t seekEntry(InputStream *stream, int32_t offset, int32_t origin) {
        DefaultLayoutStream &self = owner(stream);
        if (origin != 0 || offset < 0 || offset > self.size()) {
            return -1;
        }
        if (self.file_.seek(std::min(offset, self.kept_), 0) != 0) {
            return -1;
        }
        self.position_ = offset;
        return 0;
    }
    static int32_t tellEntry(InputStream *stream) { return owner(stream).position_; }

    awhost::FileStream &file_;
    int32_t kept_;
    std::string layout_;
    int32_t position_ = 0;
    Handle handle_{};
};

// ---- What is remembered of numbers and names -----------------------------------

// A mark for each number seen: dense for the small numbers documents use,
// sparse beyond.
class NumberMarks {
public:
    // Gives 0 for a number never marked, so 0 cannot be used as a mark; forEach() skips such
    // entries in the dense part.
    uint8_t get(int32_t n) const {
        if (n >= 0 && n < kDense) {
            return static_cast<size_t>(n) < dense_.size() ? dense_[static_cast<size_t>(n)] : 0;
        }
        auto found = sparse_.find(n);
        return found == sparse_.end() ? 0 : found->second;
    }
    void set(int32_t n, uint8_t mark) {
        if (n >= 0 && n < kDense) {
            if (static_cast<size_t>(n) >= dense_.size()) {
                // The gap is filled with zeros, which read as unmarked. Marking 500 first takes
                // 501 bytes, and the dense part never exceeds 1 MiB.
                dense_.resize(static_cast<size_t>(n) + 1);
            }
            dense_[static_cast<size_t>(n)] = mark;
        } else {
            sparse_[n] = mark;
        }
    }
    // Calls f(n, mark) for every marked number in ascending order.
    template <typename F> void forEach(F f) const {
        // The map holds only negative numbers and those from kDense up, so the dense range fits
        // between its two parts: marks on -3, 7 and 2000000 are visited in that order.
        auto sparse = sparse_.begin();
        for (; sparse != sparse_.end() && sparse->first < 0; ++sparse) {
            f(sparse->first, sparse->second);
        }
        for (size_t n = 0; n < dense_.size(); ++n) {
            if (dense_[n] != 0) {
                f(static_cast<int32_t>(n), dense_[n]);
            }
        }
        for (; sparse != sparse_.end(); ++sparse) {
            f(sparse->first, sparse->second);
        }
    }

private:
    static constexpr int32_t kDense = 1 << 20;
    std::vector<uint8_t> dense_;
    std::map<int32_t, uint8_t> sparse_;
};

// The embedded graphics met so far, by name: decimal names (those the
// reader gives embedded objects) by number.
class NameMarks {
public:
    uint8_t get(const std::string &name) const {
        if (std::optional<int32_t> n = number(name)) {
            return numbers_.get(*n);
        }
        auto found = others_.find(name);
        return found == others_.end() ? 0 : found->second;
    }
    void set(const std::string &name, uint8_t mark) {
        if (std::optional<int32_t> n = number(name)) {
            numbers_.set(*n, mark);
        } else {
            others_[name] = mark;
        }
    }

private:
    static std::optional<int32_t> number(std::string_view name) {
        int32_t n = 0;
        auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
        bool canonical =
            error == std::errc() && end == name.data() + name.size() && n >= 0 && (name.size() == 1 || name[0] != '0');
        return canonical ? std::optional<int32_t>(n) : std::nullopt;
    }

    NumberMarks numbers_;
    std::map<std::string, uint8_t> others_;
};

// linkedFileMissing for the links of one document: its folder resolved
// once, where a document of thousands of links had the file system resolve
// it again, a call per component, for each of them.
class LinkedFiles {
public:
    explicit LinkedFiles(const std::string &folder) : folder_(fs::path(folder).lexically_normal()) {}
    std::optional<bool> missing(const std::string &file);

private:
    const std::optional<fs::path> &realFolder();

    fs::path folder_;
    std::optional<std::optional<fs::path>> realFolder_; // outer: resolved yet; inner: could be
};

// ---- One document -----------------------------------------------------------

class Conversion final : public DocumentLookups {
public:
    // defaultLayout: read the document on a default page layout, for one
    // whose own was cut off.
    Conversion(const InputDocument &input, const ConversionRequest &request, ByteSink &output, bool defaultLayout)
        : input_(input), request_(request), output_(output), defaultLayout_(defaultLayout) {}

    // The document could not be opened for want of a page layout it lost
    // with its end: a conversion on a default one may read it.
    bool wantsDefaultLayout() const { return wantsDefaultLayout_; }

    ConversionResult run() {
        ConversionResult result;
        try {
            result.error = convert();
        } catch (const WriteFailure &failure) {
            result.error = failure.what();
        }
        result.inputBytes = name_.bytes;
        if (!result.ok()) {
            extracted_.removeAll();
            return result;
        }
        result.warnings = warnings();
        std::vector<std::string> own = format_->formatWarnings();
        result.warnings.insert(result.warnings.end(), own.begin(), own.end());
        result.extracted = std::move(extracted_);
        result.damage = damageReport_;
        return result;
    }

    // ---- What the renderers look up -----------------------------------------

    const std::vector<std::string> &fonts() const override { return host_.registry.fonts(); }
    const ShadingDescription *shading(int32_t handle) const override { return host_.registry.shading(handle); }
    const BorderDescription *border(int32_t handle) const override { return host_.registry.border(handle); }
    size_t shadingCount() const override { return host_.registry.shadingCount(); }
    size_t borderCount() const override { return host_.registry.borderCount(); }
    LinkTargets link(int32_t number) override {
        awhost::LinkActivation led = host_.session.activate(number);
        // The reader tests the path as the converter's process sees it; what
        // the output says of it is decided here, against the document's folder.
        // A link without a file misses none.
        std::optional<bool> missing = led.file.empty() ? false : linkedFiles_.missing(led.file);
        return LinkTargets{led.number,          std::move(led.jump), std::move(led.file), missing.value_or(false),
                           missing.has_value(), std::move(led.notes)};
    }

    std::optional<std::string> graphicLink(std::string_view name) const override {
        if (graphics_.get(std::string(name)) != kSaved) {
            return std::nullopt;
        }
        if (!linkDirectory_) {
            // Every graphic lies in the extraction directory: its path from
            // the page is the directory's, and the file's name.
            fs::path directory = fs::absolute(*request_.extractDirectory);
            std::error_code error;
            fs::path relative = fs::relative(directory, request_.pageDirectory, error);
            linkDirectory_ = error || relative.empty() ? fs::path(*request_.extractDirectory) : relative;
        }
        fs::path file = graphicFileName(graphicStem(), name);
        return (*linkDirectory_ == "." ? file : *linkDirectory_ / file).generic_string();
    }

private:
    // Both are nonzero, because 0 means a graphic not met yet.
    static constexpr uint8_t kSaved = 1, kUnreadable = 2;
    static constexpr int kBlockWarnings = 0, kGraphicWarnings = 1;
    // Below every block number, as announce() refuses negative ones, so warnings about the main
    // flow's graphics sort before those about graphics in blocks.
    static constexpr int64_t kMainFlow = -1;

    // Hands the finder's records to the format.
    struct ToFormat {
        Conversion *conversion;
        void operator()(const RecordView &record, FlowPart part) const {
            conversion->format_->mainRecord(record, part);
        }
        void operator()(std::span<const RecordView> records, FlowPart part) const {
            conversion->format_->mainRecords(records, part);
        }
    };
    ToFormat toFormat() { return ToFormat{this}; }

    struct Warning {
        int group;
        int64_t key; // the block; for a graphic, the block it stood in (kMainFlow: the main flow)
        std::string text;
    };

    std::string convert() {
        awhost::FileStream file;
        // The context goes before the stream it reads, whatever happens.
        struct Closing {
            awhost::Session &session;
            ~Closing() { session.close(); }
        } closing{host_.session};
        DocumentEnd end;
        if (std::string problem = openDocument(input_.path, file, end); !problem.empty()) {
            return problem;
        }
        if (!end.endLine && request_.strict) {
            return "cut off: it does not end with its *END line (--strict converts whole documents only)";
        }
        damage_.size = file.size();
        damage_.cutOff = !end.endLine;
        damage_.textEnded = end.textEnd;
        damage_.defaultLayout = defaultLayout_;
        name_ = DocumentName{input_.displayName, input_.stem, file.size(), input_.folder};
        format_ = makeFormat(request_.format, output_, name_, *this, request_.render);

        host_.window.setFolderAnswer(input_.folder);
        std::optional<DefaultLayoutStream> withLayout;
        if (defaultLayout_) {
            withLayout.emplace(file);
        }
        int32_t opened = withLayout ? host_.session.open(withLayout->stream(), withLayout->size(), format_->openFlags())
                                    : host_.session.open(file.stream(), file.size(), format_->openFlags());
        if (std::string problem = openingProblem(opened, file); !problem.empty()) {
            return problem;
        }
        limit_ = fillCallLimit(file.size());

        if (std::string problem = readMainFlow(file); !problem.empty()) {
            return problem;
        }
        if (std::string problem = settleDamage(); !problem.empty()) {
            return problem;
        }
        if (!format_->readsBlocksInFlow()) {
            announced_.forEach([this](int32_t number, uint8_t mark) { readBlock(number, mark - 1); });
        }
        if (mainFault_) {
            return "internal error: the reader's output is malformed (" + awhost::toString(*mainFault_) + ")";
        }
        if (blockFault_) {
            return "internal error: the reader's output is malformed (" + awhost::toString(blockFault_->second) + ")";
        }
        if (!extracted_.empty() && graphicStem() != input_.stem) {
            warn(kGraphicWarnings, std::numeric_limits<int64_t>::max(),
                 "its graphics are named " + safeFileName(graphicStem()) +
                     "-graphic-*.graphics: another document of this run is also named " + input_.stem);
        }
        format_->finish(warnings());
        return {};
    }

    // Why the document did not open, or nothing.
    std::string openingProblem(int32_t opened, const awhost::FileStream &file) {
        if (opened == AW_OK) {
            return {};
        }
        if (!file.error().empty()) {
            return "cannot read: " + withoutPath(file.error(), input_.path);
        }
        if (opened != AW_FAILED) {
            return "cannot read: the file cannot tell its position";
        }
        if (damage_.cutOff && !defaultLayout_) {
            wantsDefaultLayout_ = true;
        }
        return damage_.cutOff ? describeDamage(damage_, true)
                              : "not a document of this format: its header is damaged or it has no page layout";
    }

    // A damaged document is converted as far as it was read, and said so;
    // one of which nothing was read, or any under --strict, fails.
    std::string settleDamage() {
        if (!damage_.any()) {
            return {};
        }
        bool nothingRead = mainBytes_ == 0;
        std::string description = describeDamage(damage_, nothingRead);
        if (nothingRead) {
            return description;
        }
        if (request_.strict) {
            return description + " (--strict converts whole documents only)";
        }
        damageReport_ = description;
        return {};
    }

    // ---- The main flow ------------------------------------------------------

    // A fill call that fails at a fault of the document ends the main flow
    // there: what the reader wrote before it, in that call too, is kept.
    std::string readMainFlow(const awhost::FileStream &file) {
        awhost::FlowRule rule;
        rule.maxCalls = limit_;
        size_t callStart = 0;
        bool exhausted = false, damaged = false;
        std::string problem;
        host_.session.readFlow(rule, [&](const awhost::FillCall &call, const awhost::RecordDecoder &records) {
            if (call.streamEnd) {
                // What the end completes counts only for a flow read to its
                // end, or to the fault where the document stops making sense.
                if (exhausted || damaged) {
                    takeMainCall(records, awhost::FillCall::kPercentUntouched, callStart);
                }
                return awhost::Next::Go;
            }
            if (!call.clean()) {
                problem = "internal error: the reader wrote past the bytes it reported, at " +
                          std::to_string(percent_) + " % of the document";
                return awhost::Next::Stop;
            }
            notePercent(call.percent);
            if (call.result != AW_OK && !file.error().empty()) {
                problem = "cannot read after " + std::to_string(percent_) +
                          " % of the document: " + withoutPath(file.error(), input_.path);
                return awhost::Next::Stop;
            }
            takeMainCall(records, call.percent, callStart);
            callStart += static_cast<size_t>(call.size);
            if (call.result != AW_OK) {
                damage_.stoppedAt = percent_;
                damaged = true;
                return awhost::Next::Go; // the loop ends at the failed call itself
            }
            exhausted = call.size == 0;
            return awhost::Next::Go;
        });
        if (!problem.empty()) {
            return problem;
        }
        if (!exhausted && !damaged) {
            return "the reader stopped making progress at " + std::to_string(percent_) + " % of the document";
        }
        mainBytes_ = callStart;
        finder_.finish(toFormat());
        format_->endOfMainFlow();
        return {};
    }

    // The reader's progress, passed on as bytes of the document read.
    void notePercent(int32_t percent) {
        if (percent == awhost::FillCall::kPercentUntouched || percent < 0 || percent > 100 || percent == percent_) {
            return;
        }
        percent_ = percent;
        if (request_.progress) {
            request_.progress(name_.bytes * percent / 100);
        }
    }

    // A call's records: first what they announce is read (the blocks of a
    // section, the graphics of its pictures), so that it is there when the
    // records are written.  A block read now starts from the paragraph
    // formatting the reader has in force after the whole call: what the
    // records before this call left in force, and this call's changes.
    void takeMainCall(const awhost::RecordDecoder &decoded, int32_t percent, size_t firstByte) {
        for (const awhost::Problem &problem : decoded.problems()) {
            if (format_->listsFaults()) {
                format_->mainFault(problem);
            } else if (!mainFault_) {
                mainFault_ = problem; // the conversion fails once the reader is done
            }
        }
        if (mainFault_) {
            return;
        }
        const std::vector<RecordView> &records = decoded.records();
        bool announces = std::any_of(records.begin(), records.end(), [](const RecordView &r) {
            return r.opcode == AW_RECORD_HEADER_FOOTER || r.opcode == AW_RECORD_PICTURE;
        });
        if (announces) {
            const ParaFormat *inForce = format_->paragraphState();
            inherited_ = inForce != nullptr ? *inForce : ParaFormat{};
            for (const RecordView &record : records) {
                applyParagraphFormat(inherited_, record);
            }
            for (const RecordView &record : records) {
                if (const auto *hf = record.get<awhost::HeaderFooter>()) {
                    announce(hf->headerBlock, 0);
                    announce(hf->footerBlock, 1);
                } else if (const auto *picture = record.get<PictureView>(); picture != nullptr && picture->flag == 2) {
                    extractGraphic(std::string(picture->name), kMainFlow);
                }
            }
        }
        finder_.feedRuns(records, percent, firstByte, toFormat());
    }

    // ---- Header and footer blocks ------------------------------------------------

    // kind: 0 header, 1 footer, as the announcement named the block.
    void announce(int32_t number, int32_t kind) {
        // A negative number names no block.
        if (number < 0) {
            return;
        }
        if (!format_->readsBlocksInFlow()) {
            // The first announcement settles the kind: a block named as a header and later as a
            // footer is read once, as a header.
            if (announced_.get(number) == 0) {
                announced_.set(number, static_cast<uint8_t>(kind + 1));
            }
        } else if (format_->needsBlock(number)) {
            // A format that takes blocks in the flow decides itself, at each announcement, whether
            // the block must be read.
            readBlock(number, kind);
        }
    }

    // awOpenStream, fill until the block ends (a call that reports 100
    // percent), awCloseStream.
    void readBlock(int32_t number, int32_t kind) {
        std::string which =
            std::string(kind == 0 ? "a header" : "a footer") + " (block " + std::to_string(number) + ")";
        format_->beginBlock(number, inherited_);
        awhost::FlowRule rule;
        rule.maxCalls = limit_;
        std::optional<awhost::Problem> fault;
        awhost::BlockRead block = host_.session.readBlock(
            kind, number, rule, [&](const awhost::FillCall &, const awhost::RecordDecoder &records) {
                takeBlockCall(records, number, fault);
                return awhost::Next::Go;
            });
        if (block.openResult != AW_OK) {
            warn(kBlockWarnings, number, which + " could not be read and is left out");
            format_->endBlock(number, false);
            return;
        }
        const awhost::FillCall &last = block.read.last;
        bool clean = block.read.clean;
        int32_t closed = block.closeResult;
        bool read = false;
        if (last.result != AW_OK || !clean) {
            warn(kBlockWarnings, number, which + " could not be read to its end and is left out");
        } else if (last.percent != 100) {
            warn(kBlockWarnings, number, which + " does not come to an end and is left out");
        } else {
            read = true;
            if (closed != AW_OK) {
                warn(kBlockWarnings, number, which + " was read, but the reader could not go back from it cleanly");
            }
        }
        format_->endBlock(number, read);
        if (read && fault && (!blockFault_ || number < blockFault_->first)) {
            blockFault_.emplace(number, *fault);
        }
    }

    void takeBlockCall(const awhost::RecordDecoder &decoded, int32_t number, std::optional<awhost::Problem> &fault) {
        for (const awhost::Problem &problem : decoded.problems()) {
            if (format_->listsFaults()) {
                format_->blockFault(problem);
            } else if (!fault) {
                fault = problem;
            }
        }
        for (const RecordView &record : decoded.records()) {
            if (const auto *picture = record.get<PictureView>(); picture != nullptr && picture->flag == 2) {
                extractGraphic(std::string(picture->name), number);
            }
        }
        for (const RecordView &record : decoded.records()) {
            format_->blockRecord(record);
        }
    }

    // ---- Embedded graphics -----------------------------------------------------

    const std::string &graphicStem() const { return request_.graphicStem.empty() ? input_.stem : request_.graphicStem; }

    // Each embedded graphic's document goes into the extraction directory
    // as STEM-graphic-NAME.graphics, once.
    void extractGraphic(const std::string &name, int64_t origin) {
        if (!request_.extractDirectory || graphics_.get(name) != 0) {
            return;
        }
        Spool content;
        GraphicRead read = readGraphic(host_.session, name, name_.bytes, content);
        if (!read.readable) {
            graphics_.set(name, kUnreadable);
            warn(kGraphicWarnings, origin, "embedded graphic " + name + " could not be read");
            format_->graphic(GraphicInfo{name, false, read.bytes, {}});
            return;
        }
        fs::path directory(*request_.extractDirectory);
        std::error_code made;
        fs::create_directories(directory, made);
        if (made) {
            throw WriteFailure("cannot create the directory " + directory.string() + ": " + made.message());
        }
        std::string path = (directory / graphicFileName(graphicStem(), name)).string();
        OutputFile file(path);
        content.moveTo(file);
        if (std::string problem = file.commit(); !problem.empty()) {
            throw WriteFailure(problem);
        }
        extracted_.add(path);
        graphics_.set(name, kSaved);
        format_->graphic(GraphicInfo{name, true, read.bytes, path});
    }

    // ---- Warnings ----------------------------------------------------------------

    void warn(int group, int64_t key, std::string text) { warnings_.push_back({group, key, std::move(text)}); }

    // The blocks' warnings in block order, then the graphics': as they would
    // come had the blocks been read after the main flow.
    std::vector<std::string> warnings() const {
        std::vector<Warning> sorted = warnings_;
        // Sorts a copy, since convert() and run() both ask for the list. Warnings raised for block
        // 4, a main flow graphic and block 2 come out as block 2, block 4, graphic; the stable
        // sort keeps those with the same key in the order they arose.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Warning &a, const Warning &b) {
            return a.group != b.group ? a.group < b.group : a.key < b.key;
        });
        std::vector<std::string> texts;
        for (const Warning &w : sorted) {
            texts.push_back(w.text);
        }
        return texts;
    }

    const InputDocument &input_;
    const ConversionRequest &request_;
    ByteSink &output_;
    DocumentName name_;
    awhost::Host host_;
    std::unique_ptr<DocumentFormat> format_;
    AppendixFinder finder_;
    int limit_ = 0;
    ParaFormat inherited_;  // the paragraph formatting a block read now starts from
    NumberMarks announced_; // blocks to read after the flow, with their kind + 1
    std::optional<awhost::Problem> mainFault_;
    std::optional<std::pair<int32_t, awhost::Problem>> blockFault_;
    bool defaultLayout_ = false;
    bool wantsDefaultLayout_ = false;
    int32_t percent_ = 0;  // how far the reader has come through the document
    size_t mainBytes_ = 0; // of records in the main flow
    Damage damage_;
    std::string damageReport_;
    NameMarks graphics_;
    mutable std::optional<fs::path> linkDirectory_;
    ExtractedFiles extracted_;
    std::vector<Warning> warnings_;
    LinkedFiles linkedFiles_{input_.folder};
};

} // namespace

std::unique_ptr<DocumentFormat> makeFormat(OutputFormat format, ByteSink &out, const DocumentName &name,
                                           DocumentLookups &lookups, const RenderOptions &options) {
    switch (format) {
    case OutputFormat::Html: return makeHtmlFormat(out, name, lookups, options);
    case OutputFormat::Json: return makeJsonFormat(out, name, lookups, options);
    case OutputFormat::Records: return makeRecordsFormat(out);
    case OutputFormat::Odt: return makeOdtFormat(out, name, lookups, options);
    case OutputFormat::Docx: return makeDocxFormat(out, name, lookups, options);
    case OutputFormat::Markdown: return makeMarkdownFormat(out, name, lookups, options);
    case OutputFormat::Text: break;
    }
    return makeTextFormat(out, options);
}

namespace {

// A drive ("C:...") or a path from the root of a drive or another machine
// ("\\host\share", "\dir"): nothing this machine can look inside the
// document's folder for.
bool namesAnotherDrive(std::string_view file) {
    bool drive = file.size() >= 2 && file[1] == ':' &&
                 ((file[0] >= 'A' && file[0] <= 'Z') || (file[0] >= 'a' && file[0] <= 'z'));
    return drive || file.starts_with('\\');
}

// Whether path lies within folder, both absolute and normal.
bool liesWithin(const fs::path &path, const fs::path &folder) {
    auto [inFolder, inPath] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return inFolder == folder.end() && inPath != path.end();
}

} // namespace

const std::optional<fs::path> &LinkedFiles::realFolder() {
    if (!realFolder_) {
        std::error_code error;
        fs::path real = fs::weakly_canonical(folder_, error);
        realFolder_ = error ? std::nullopt : std::optional<fs::path>(std::move(real));
    }
    return *realFolder_;
}

std::optional<bool> LinkedFiles::missing(const std::string &file) {
    if (file.empty() || folder_.empty() || namesAnotherDrive(file)) {
        return std::nullopt;
    }
    fs::path candidate = (folder_ / fs::path(file)).lexically_normal();
    if (!liesWithin(candidate, folder_)) {
        return std::nullopt; // "/etc/shadow", "../../secret"
    }
    // A link inside the folder that leads out of it (its own or a folder's
    // on the way) says nothing either.
    const std::optional<fs::path> &realBase = realFolder();
    if (!realBase) {
        return std::nullopt;
    }
    // Most links name a file straight in the folder: unless that name is a
    // symbolic link, one look tells whether it is there.
    fs::path name = candidate.filename();
    if (candidate.parent_path() == folder_ && !name.empty() && name != "." && name != "..") {
        struct stat status {};
        if (::lstat(candidate.c_str(), &status) == 0) {
            if (!S_ISLNK(status.st_mode)) {
                return false;
            }
        } else if (errno == ENOENT) {
            return true;
        }
    }
    std::error_code error;
    fs::path real = fs::weakly_canonical(candidate, error);
    if (error || !liesWithin(real, *realBase)) {
        return std::nullopt;
    }
    bool present = fs::exists(real, error);
    if (error) {
        return std::nullopt;
    }
    return !present;
}

std::optional<bool> linkedFileMissing(const std::string &file, const std::string &folder) {
    return LinkedFiles(folder).missing(file);
}

InputDocument fileInput(const std::string &path) {
    std::error_code ignored;
    // The path is shown as given, but the folder is made absolute: "docs/a" named from /work gives
    // /work/docs.
    return InputDocument{path, path, stemOf(path), fs::absolute(path, ignored).parent_path().string()};
}

ConversionResult convertDocument(const InputDocument &input, const ConversionRequest &request, ByteSink &output) {
    Conversion conversion(input, request, output, false);
    ConversionResult result = conversion.run();
    if (!conversion.wantsDefaultLayout()) {
        return result;
    }
    return Conversion(input, request, output, true).run();
}

int fillCallLimit(int64_t documentSize) {
    // A fill call writes at least 3072 bytes until the flow ends, and no
    // construct makes the output many times larger than its markup.
    int64_t limit = 256 + documentSize / 64;
    // A document of 64000 bytes is allowed 256 + 1000 = 1256 calls, a tiny one 256. The cap of
    // 67108864 keeps the conversion to int in range for huge sizes.
    return static_cast<int>(std::min<int64_t>(limit, 1 << 26));
}

} // namespace awconvert
