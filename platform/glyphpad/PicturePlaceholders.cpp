#include "PicturePlaceholders.h"

#include <vector>

#include "PictureKind.h"

namespace glyphpad {
namespace {
/// The placeholder for an image, or empty when it may be decoded.
wxString RefusalOf(wxRichTextImage& image) {
    wxRichTextImageBlock& block = image.GetImageBlock();
    const PictureHeader header = ReadPictureHeader(block.GetData(), block.GetData() ? block.GetDataSize() : 0);
    if (MayDecode(header) && BitmapTypeOf(header.kind) == block.GetImageType()) return wxString();
    return PicturePlaceholder(header);
}
}  // namespace

size_t ReplaceRefusedImages(wxRichTextCompositeObject& container) {
    size_t replaced = 0;
    std::vector<wxRichTextObject*> refused;
    for (wxRichTextObjectList::compatibility_iterator node = container.GetChildren().GetFirst(); node;
         node = node->GetNext()) {
        wxRichTextObject* child = node->GetData();
        if (auto* composite = dynamic_cast<wxRichTextCompositeObject*>(child))
            replaced += ReplaceRefusedImages(*composite);
        else if (auto* image = dynamic_cast<wxRichTextImage*>(child)) {
            const wxString placeholder = RefusalOf(*image);
            if (placeholder.empty()) continue;
            container.InsertChild(new wxRichTextPlainText(placeholder, &container), image);
            refused.push_back(image);
        }
    }
    for (wxRichTextObject* image : refused) container.RemoveChild(image, true);
    return replaced + refused.size();
}

}  // namespace glyphpad
