#include "PicturePlaceholders.h"

#include <vector>

#include "PictureKind.h"

namespace glyphpad {
namespace {
/// The placeholder for an image, or empty when wx may decode it.
wxString RefusalOf(wxRichTextImage& image, PictureBudget& budget) {
    wxRichTextImageBlock& block = image.GetImageBlock();
    const unsigned char* data = block.GetData();
    const size_t size = data ? block.GetDataSize() : 0;
    const PictureHeader header = ReadPictureHeader(data, size);
    if (!MayDecodeInWx(header, data, size) || BitmapTypeOf(header.kind) != block.GetImageType()) {
        if (MayDecode(header)) return OverBudgetPlaceholder();  // decodable, but not whole on the GUI thread
        return PicturePlaceholder(header);
    }
    const unsigned long long pixels = static_cast<unsigned long long>(header.size.x) * header.size.y;
    if (!budget.Charge(std::string(), PictureCost{pixels, pixels * 4, 0})) return OverBudgetPlaceholder();
    return wxString();
}

size_t ReplaceRefused(wxRichTextCompositeObject& container, PictureBudget& budget) {
    size_t replaced = 0;
    std::vector<wxRichTextObject*> refused;
    for (wxRichTextObjectList::compatibility_iterator node = container.GetChildren().GetFirst(); node;
         node = node->GetNext()) {
        wxRichTextObject* child = node->GetData();
        if (auto* composite = dynamic_cast<wxRichTextCompositeObject*>(child))
            replaced += ReplaceRefused(*composite, budget);
        else if (auto* image = dynamic_cast<wxRichTextImage*>(child)) {
            const wxString placeholder = RefusalOf(*image, budget);
            if (placeholder.empty()) continue;
            container.InsertChild(new wxRichTextPlainText(placeholder, &container), image);
            refused.push_back(image);
        }
    }
    for (wxRichTextObject* image : refused) container.RemoveChild(image, true);
    return replaced + refused.size();
}
}  // namespace

size_t ReplaceRefusedImages(wxRichTextCompositeObject& container) {
    // wx decodes these whole on the GUI thread when it lays them out.
    PictureBudget budget(kMaxMessageGuiDecodeWork, kMaxMessageGuiDecodeWork * 4);
    return ReplaceRefused(container, budget);
}

}  // namespace glyphpad
