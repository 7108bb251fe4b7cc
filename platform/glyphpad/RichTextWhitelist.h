#pragma once
// What of a rich-text document reaches wx's XML import: the structure our
// own writer produces and nothing else.
#include <memory>

#include "PeerTextBounds.h"

class wxXmlNode;

namespace glyphpad {

/// What of a message's texts is laid out: its paragraphs and line ends,
/// characters and clusters are counted across all of them against one set
/// of limits; past them the rest is left out and counted.
struct TextBudget {
    ShownTextLimits limits;
    size_t lines = 0;
    size_t chars = 0;
    size_t hiddenLines = 0;
    size_t hiddenChars = 0;
    bool IsCut() const { return hiddenChars > 0 || hiddenLines > 0; }
    /// The label of the link to the whole text.
    wxString More() const;
};

/// Runs (texts, symbols and pictures) of one message that keep their own
/// element: wx walks a paragraph's runs for each line it lays out.
constexpr size_t kMaxMessageRuns = 256;
/// Distinct character and paragraph styles of one message: each new font
/// in one costs the font matcher a search.
constexpr size_t kMaxMessageStyles = 32;

/// A copy of `root` holding only what our writer puts in a message: the
/// "richtext" root, its paragraph layouts, their paragraphs, and in those
/// text, symbols (characters XML cannot carry), images and animations, each
/// with the attributes and children that writer uses, style values made sane
/// (RichTextStyleValues.h). Everything else (boxes, tables, fields, style
/// sheets, properties, layouts nested in paragraphs, comments) is left out,
/// so wx never lays out a shape our writer cannot make. Past the pictures one
/// message may carry (kMaxMessagePictures), a line says so instead. With a
/// `budget`, what a layout pays for is bounded (TextBudget): symbols count as
/// characters, control symbols (wx's line break among them) as line ends;
/// past kMaxMessageRuns the texts and symbols of a paragraph join its last
/// run as plain text, and past kMaxMessageStyles a run or paragraph keeps
/// none of its own style. Every text is made shapeable (ShapeableText) with
/// or without a budget. Null when `root` is no "richtext" element.
std::unique_ptr<wxXmlNode> WhitelistedRichText(const wxXmlNode& root, TextBudget* budget = nullptr);

/// What WhitelistedRichText keeps without a budget, each text as it is:
/// the form a line's records and its whole-text view take. Their surfaces
/// cut what they lay out first and shape only that (a line is laid out
/// within its budget, the whole text one row at a time), so shaping the
/// whole here would pay for far more than is ever shown.
std::unique_ptr<wxXmlNode> KeptRichText(const wxXmlNode& root);

}  // namespace glyphpad
