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
#include "records_renderer.h"
#include "session.h"
#include "spool.h"
#include "text_renderer.h"

namespace awconvert {

namespace fs = std::filesystem;

namespace {

constexpr size_t kHeadBytes = 64;
constexpr size_t kTailBytes = 512;

std::string stemOf(const std::string &path) {
    std::string stem = fs::path(path).stem().string();
    return stem.empty() ? "document" : stem;
}

// ---- Checks made before the reader sees the document ------------------------

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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
std::string checkEndLine(std::string_view tail) {
    size_t end = tail.size();
    while (end > 0 && (isBlank(tail[end - 1]) || tail[end - 1] == '\0')) {
        --end;
    }
    std::string_view body = tail.substr(0, end);
    size_t lineStart = body.rfind('\n');
    std::string_view last = lineStart == std::string_view::npos ? body : body.substr(lineStart + 1);
    if (last.starts_with("*END")) {
        return {};
    }
    return "truncated: the document does not end with its *END line";
}

// Reads count bytes at offset; fewer at the end of the file.
std::string readAt(awhost::FileStream &file, int32_t offset, size_t count) {
    std::string bytes(count, '\0');
    size_t done = 0;
    if (file.seek(offset, 0) != 0) {
        return {};
    }
    while (done < count) {
        int32_t got = file.read(bytes.data() + done, static_cast<int32_t>(count - done));
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

// Why the file cannot be converted at all, or nothing; the file is opened
// and stands at its start when it can.
std::string openDocument(const std::string &path, awhost::FileStream &file) {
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
    if (!file.open(path)) {
        return file.error();
    }
    if (file.size() == 0) {
        return "empty";
    }
    std::string head = readAt(file, 0, kHeadBytes);
    int32_t tailStart =
        file.size() > static_cast<int32_t>(kTailBytes) ? file.size() - static_cast<int32_t>(kTailBytes) : 0;
    std::string tail = readAt(file, tailStart, kTailBytes);
    if (head.empty() || file.seek(0, 0) != 0) {
        return "cannot read: " + file.error();
    }
    if (std::string problem = checkStartLine(head); !problem.empty()) {
        return problem;
    }
    return checkEndLine(tail);
}

// ---- What is remembered of numbers and names -----------------------------------

// A mark for each number seen: dense for the small numbers documents use,
// sparse beyond.
class NumberMarks {
public:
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
                dense_.resize(static_cast<size_t>(n) + 1);
            }
            dense_[static_cast<size_t>(n)] = mark;
        } else {
            sparse_[n] = mark;
        }
    }
    // Calls f(n, mark) for every marked number in ascending order.
    template <typename F> void forEach(F f) const {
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

// ---- One document -----------------------------------------------------------

class Conversion final : public DocumentLookups {
public:
    Conversion(const InputDocument &input, const ConversionRequest &request, ByteSink &output)
        : input_(input), request_(request), output_(output) {}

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
        std::optional<bool> missing = led.file.empty() ? false : linkedFileMissing(led.file, input_.folder);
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
    static constexpr uint8_t kSaved = 1, kUnreadable = 2;
    static constexpr int kBlockWarnings = 0, kGraphicWarnings = 1;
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
        if (std::string problem = openDocument(input_.path, file); !problem.empty()) {
            return problem;
        }
        name_ = DocumentName{input_.displayName, input_.stem, file.size(), input_.folder};
        format_ = makeFormat(request_.format, output_, name_, *this, request_.render);

        host_.window.setFolderAnswer(input_.folder);
        int32_t opened = host_.session.open(file.stream(), file.size(), format_->openFlags());
        if (opened != AW_OK && !file.error().empty()) {
            return "read failure while opening (awInitDoc result " + std::to_string(opened) + "): " + file.error();
        }
        if (opened == AW_FAILED) {
            return "not a document of this format (awInitDoc result 6)";
        }
        if (opened != AW_OK) {
            return "the input cannot report its position (awInitDoc result " + std::to_string(opened) + ")";
        }
        limit_ = fillCallLimit(file.size());

        if (std::string problem = readMainFlow(file); !problem.empty()) {
            return problem;
        }
        if (!format_->readsBlocksInFlow()) {
            announced_.forEach([this](int32_t number, uint8_t mark) { readBlock(number, mark - 1); });
        }
        if (mainFault_) {
            return "the reader's output is malformed: " + awhost::toString(*mainFault_);
        }
        if (blockFault_) {
            return "the reader's output is malformed: " + awhost::toString(blockFault_->second);
        }
        if (!extracted_.empty() && graphicStem() != input_.stem) {
            warn(kGraphicWarnings, std::numeric_limits<int64_t>::max(),
                 "its graphics are named " + safeFileName(graphicStem()) +
                     "-graphic-*.graphics: another document of this run is also named " + input_.stem);
        }
        format_->finish(warnings());
        return {};
    }

    // ---- The main flow ------------------------------------------------------

    std::string readMainFlow(const awhost::FileStream &file) {
        awhost::FlowRule rule;
        rule.maxCalls = limit_;
        size_t callStart = 0;
        bool exhausted = false;
        std::string problem;
        awhost::FlowRead read =
            host_.session.readFlow(rule, [&](const awhost::FillCall &call, const awhost::RecordDecoder &records) {
                if (call.streamEnd) {
                    // What the end completes counts only for a flow read to its end.
                    if (exhausted) {
                        takeMainCall(records, awhost::FillCall::kPercentUntouched, callStart);
                    }
                    return awhost::Next::Go;
                }
                if (!call.clean()) {
                    problem = "the reader wrote outside the bytes it reported (fill call " +
                              std::to_string(call.number) + ")";
                    return awhost::Next::Stop;
                }
                if (call.result != AW_OK) {
                    std::string where = " at fill call " + std::to_string(call.number) + " (awFillBuffer result " +
                                        std::to_string(call.result) + ")";
                    problem = !file.error().empty() ? "read failure" + where + ": " + file.error()
                                                    : "the reader failed" + where;
                    return awhost::Next::Stop;
                }
                takeMainCall(records, call.percent, callStart);
                callStart += static_cast<size_t>(call.size);
                exhausted = call.size == 0;
                return awhost::Next::Go;
            });
        if (!problem.empty()) {
            return problem;
        }
        if (read.end == awhost::FlowEnd::CallLimit) {
            return "the reader did not finish within " + std::to_string(limit_) + " fill calls";
        }
        finder_.finish(toFormat());
        format_->endOfMainFlow();
        return {};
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
        if (number < 0) {
            return;
        }
        if (!format_->readsBlocksInFlow()) {
            if (announced_.get(number) == 0) {
                announced_.set(number, static_cast<uint8_t>(kind + 1));
            }
        } else if (format_->needsBlock(number)) {
            readBlock(number, kind);
        }
    }

    // awOpenStream, fill until the block ends (a call that reports 100
    // percent), awCloseStream.
    void readBlock(int32_t number, int32_t kind) {
        std::string which = "header/footer block " + std::to_string(number);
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
            warn(kBlockWarnings, number,
                 which + " could not be opened (awOpenStream result " + std::to_string(block.openResult) + ")");
            format_->endBlock(number, false);
            return;
        }
        const awhost::FillCall &last = block.read.last;
        bool clean = block.read.clean;
        int32_t closed = block.closeResult;
        bool read = false;
        if (last.result != AW_OK || !clean) {
            warn(kBlockWarnings, number, which + " could not be read to its end");
        } else if (last.percent != 100) {
            warn(kBlockWarnings, number, which + " did not end within " + std::to_string(limit_) + " fill calls");
        } else {
            read = true;
            if (closed != AW_OK) {
                warn(kBlockWarnings, number,
                     which + " could not be closed (awCloseStream result " + std::to_string(closed) + ")");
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
    NameMarks graphics_;
    mutable std::optional<fs::path> linkDirectory_;
    ExtractedFiles extracted_;
    std::vector<Warning> warnings_;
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

std::optional<bool> linkedFileMissing(const std::string &file, const std::string &folder) {
    if (file.empty() || folder.empty() || namesAnotherDrive(file)) {
        return std::nullopt;
    }
    fs::path base = fs::path(folder).lexically_normal();
    fs::path candidate = (base / fs::path(file)).lexically_normal();
    if (!liesWithin(candidate, base)) {
        return std::nullopt; // "/etc/shadow", "../../secret"
    }
    // A link inside the folder that leads out of it (its own or a folder's
    // on the way) says nothing either.
    std::error_code error;
    fs::path realBase = fs::weakly_canonical(base, error);
    if (error) {
        return std::nullopt;
    }
    fs::path real = fs::weakly_canonical(candidate, error);
    if (error || !liesWithin(real, realBase)) {
        return std::nullopt;
    }
    bool present = fs::exists(real, error);
    if (error) {
        return std::nullopt;
    }
    return !present;
}

InputDocument fileInput(const std::string &path) {
    std::error_code ignored;
    return InputDocument{path, path, stemOf(path), fs::absolute(path, ignored).parent_path().string()};
}

ConversionResult convertDocument(const InputDocument &input, const ConversionRequest &request, ByteSink &output) {
    return Conversion(input, request, output).run();
}

int fillCallLimit(int64_t documentSize) {
    // A fill call writes at least 3072 bytes until the flow ends, and no
    // construct makes the output many times larger than its markup.
    int64_t limit = 256 + documentSize / 64;
    return static_cast<int>(std::min<int64_t>(limit, 1 << 26));
}

} // namespace awconvert
