#include "wxKespFoldXmlHandler.h"

#include <wx/log.h>
#include <wx/sizer.h>

#include "wxKespFoldBook.h"
#include "wxKespFoldItem.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxKespFoldXmlHandler, wxXmlResourceHandler);

namespace {
/// Sets a value for the life of the object and puts the old one back.
template <typename T>
class ScopedValue {
public:
    ScopedValue(T& target, T value) : m_target(target), m_old(target) { m_target = value; }
    ~ScopedValue() { m_target = m_old; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& m_target;
    T m_old;
};

kespFold_Expand_Mode ParseExpandMode(const wxString& text) {
    if (text.CmpNoCase("kespFOLD_EXPAND_MUTIFOLD") == 0) return kespFOLD_EXPAND_MUTIFOLD;
    return kespFOLD_EXPAND_ONLYONE;  // the named one-page mode, and any text we do not know
}
}  // namespace

wxKespFoldXmlHandler::wxKespFoldXmlHandler() {
    AddWindowStyles();
}

wxKespFoldXmlHandler::~wxKespFoldXmlHandler() = default;

bool wxKespFoldXmlHandler::CanHandle(wxXmlNode* node) {
    return (!m_isInside && IsOfClass(node, "wxKespFoldBook")) || (m_isInside && IsOfClass(node, "foldbookpage"));
}

wxObject* wxKespFoldXmlHandler::DoCreateResource() {
    return m_class == "foldbookpage" ? CreatePage() : CreateBook();
}

wxObject* wxKespFoldXmlHandler::CreatePage() {
    wxXmlNode* node = GetParamNode("object");
    if (!node) node = GetParamNode("object_ref");
    if (!node) {
        wxLogError("Error in resource: no control within notebook's <page> tag.");
        return nullptr;
    }

    wxObject* object = nullptr;
    {
        ScopedValue<bool> outside(m_isInside, false);
        object = CreateResFromNode(node, m_book, nullptr);
    }
    auto* window = dynamic_cast<wxWindow*>(object);
    if (!window) {
        wxLogError("Error in resource.");
        // Nobody else holds a stray object; a sizer was already given to the book.
        if (!dynamic_cast<wxSizer*>(object)) delete object;
        return nullptr;
    }

    wxKespFoldItem* page = m_book->CreateFoldItem(GetText("label"), GetBool("Expanded", false));
    page->SetFoldWindow(window);
    return page;
}

wxObject* wxKespFoldXmlHandler::CreateBook() {
    auto* book = dynamic_cast<wxKespFoldBook*>(m_instance);
    if (!book) book = new wxKespFoldBook;

    kespFold_Expand_Mode mode = kespFOLD_EXPAND_ONLYONE;
    // Read as written: XRC's label escaping would turn the names' underscores into '&'.
    if (HasParam("expandMode")) mode = ParseExpandMode(GetNodeText(GetParamNode("expandMode"), wxXRC_TEXT_NO_ESCAPE));
    book->Create(m_parentAsWindow, GetID(), mode, GetPosition(), GetSize(), GetStyle("style", 0));

    if (HasParam("titlebg")) {
        const wxBitmap bg = GetBitmap("titlebg", wxART_OTHER);
        book->SetCaptionBitmap(bg, bg, bg);
    }
    if (HasParam("titlecolor")) book->SetCaptionFont(*wxNORMAL_FONT, GetColour("titlecolor", *wxBLACK));

    SetupWindow(book);
    {
        ScopedValue<wxKespFoldBook*> filling(m_book, book);
        ScopedValue<bool> inside(m_isInside, true);
        CreateChildren(book, true);
    }
    book->ReLayout();  // the pages' windows were given after their pages were placed
    return book;
}
