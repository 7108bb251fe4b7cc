#pragma once
// What of a rich-text document reaches wx's XML import: the structure our
// own writer produces and nothing else.
#include <memory>

class wxXmlNode;

namespace glyphpad {

/// A copy of `root` holding only what our writer puts in a message: the
/// "richtext" root, its paragraph layouts, their paragraphs, and in those
/// text, symbols (characters XML cannot carry), images and animations, each
/// with the attributes and children that writer uses, style values made sane
/// (RichTextStyleValues.h). Everything else (boxes, tables, fields, style
/// sheets, properties, layouts nested in paragraphs, comments) is left out,
/// so wx never lays out a shape our writer cannot make. Past the pictures one
/// message may carry (kMaxMessagePictures), a line says so instead. Null when
/// `root` is no "richtext" element.
std::unique_ptr<wxXmlNode> WhitelistedRichText(const wxXmlNode& root);

}  // namespace glyphpad
