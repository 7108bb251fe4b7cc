#include "PicturePlaceholders.h"

#include <vector>

#include "PictureKind.h"
#include "wxKespRichTextAnimation.h"

namespace glyphpad {
namespace {
/// What shows in place of a wx image: a picture object decoded by our own
/// decoder, or a line saying why not. wx's decoders never see the bytes.
wxRichTextObject* ReplacementOf(wxRichTextImage& image, PictureBudget& budget, wxRichTextObject* parent) {
    wxRichTextImageBlock& block = image.GetImageBlock();
    const unsigned char* data = block.GetData();
    const size_t size = data ? block.GetDataSize() : 0;
    const PictureHeader header = ReadPictureHeader(data, size);
    wxString placeholder;
    if (!MayDecode(header) || BitmapTypeOf(header.kind) != block.GetImageType())
        placeholder = PicturePlaceholder(header);
    else if (!budget.Charge(std::string(), header.cost))
        placeholder = OverBudgetPlaceholder();
    if (!placeholder.empty()) return new wxRichTextPlainText(placeholder, parent);
    auto* picture = new wxKespRichTextAnimation(parent);
    picture->SetImage(true);
    picture->SetType(block.GetImageType());
    picture->GetAttributes() = image.GetAttributes();
    picture->ShowBytes(std::string(reinterpret_cast<const char*>(data), size));
    return picture;
}

size_t ReplaceImages(wxRichTextCompositeObject& container, PictureBudget& budget) {
    size_t replaced = 0;
    std::vector<wxRichTextObject*> images;
    for (wxRichTextObjectList::compatibility_iterator node = container.GetChildren().GetFirst(); node;
         node = node->GetNext()) {
        wxRichTextObject* child = node->GetData();
        if (auto* composite = dynamic_cast<wxRichTextCompositeObject*>(child))
            replaced += ReplaceImages(*composite, budget);
        else if (auto* image = dynamic_cast<wxRichTextImage*>(child))
            images.push_back(image);
    }
    for (wxRichTextObject* image : images) {
        container.InsertChild(ReplacementOf(*static_cast<wxRichTextImage*>(image), budget, &container), image);
        container.RemoveChild(image, true);
    }
    return replaced + images.size();
}
}  // namespace

size_t ReplaceImages(wxRichTextCompositeObject& container) {
    // Decoded here, on the GUI thread, as they have no control to decode for.
    PictureBudget budget(kMaxMessageGuiDecodeWork, kMaxMessageGuiDecodeWork * 4);
    return ReplaceImages(container, budget);
}

}  // namespace glyphpad
