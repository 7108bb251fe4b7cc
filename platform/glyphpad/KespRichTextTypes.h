#pragma once
// The rich-text library's names for wx's image block, style sheet and attributes.
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextstyles.h>

using wxKespRichTextImageBlock = wxRichTextImageBlock;
using wxKespRichTextStyleSheet = wxRichTextStyleSheet;
using wxKespRichTextAttr = wxRichTextAttr;
using wxKespRichTextParagraphStyleDefinition = wxRichTextParagraphStyleDefinition;
using wxKespRichTextCharacterStyleDefinition = wxRichTextCharacterStyleDefinition;
using wxKespRichTextListStyleDefinition = wxRichTextListStyleDefinition;
