// A document made by hand, its records held in memory, and converted
// through an output format in the order the converter hands a format what
// it reads: the main flow as one fill call that reports 100 percent (so
// that a footnote separator in it is found), and each header or footer
// block before the main flow for the formats that read blocks as they are
// announced (the main flow's last paragraph formatting in force), after it
// for the others.  The document answers the formats' look-ups itself.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "converter.h"
#include "document_lookups.h"
#include "render_options.h"
#include "synthetic_records.h"

namespace clitest {

struct HeldDocument : awconvert::DocumentLookups {
    awconvert::DocumentName name;
    HeldStream main;
    std::map<int32_t, HeldStream> blocks;
    std::vector<std::string> fontNames;
    std::map<int32_t, ShadingDescription> shadings; // by handle, from kShadingHandleBase up
    std::map<int32_t, BorderDescription> borders;   // by handle, from kBorderHandleBase up
    std::vector<awconvert::LinkTargets> links;      // by number - 1
    std::map<std::string, std::string> graphicLinks;

    const std::vector<std::string> &fonts() const override { return fontNames; }
    const ShadingDescription *shading(int32_t handle) const override;
    const BorderDescription *border(int32_t handle) const override;
    size_t shadingCount() const override;
    size_t borderCount() const override;
    awconvert::LinkTargets link(int32_t number) override;
    std::optional<std::string> graphicLink(std::string_view name) const override;
};

std::string convertHeld(HeldDocument &document, awconvert::OutputFormat format,
                        const awconvert::RenderOptions &options);

} // namespace clitest
