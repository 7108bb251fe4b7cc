#pragma once
// Stanza text for talvix-testpeer: escaping and reading back one element.
#include <gloox/parser.h>
#include <gloox/tag.h>
#include <gloox/taghandler.h>

#include <memory>
#include <string>

namespace talvix::test {

inline std::string EscapeXml(const std::string& text) {
    std::string out;
    for (char c : text) switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    return out;
}

/// The first element of `xml`, or null when it does not parse.
inline std::unique_ptr<gloox::Tag> ParseTag(const std::string& xml) {
    struct Grab : gloox::TagHandler {
        std::unique_ptr<gloox::Tag> tag;
        void handleTag(gloox::Tag* t) override {
            if (!tag) tag.reset(t->clone());
        }
    } grab;
    gloox::Parser parser(&grab);
    std::string copy = xml;
    parser.feed(copy);
    return std::move(grab.tag);
}

}  // namespace talvix::test
