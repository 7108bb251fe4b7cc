#pragma once
// Builds fold books from XRC: objects of class "wxKespFoldBook" holding
// "foldbookpage" objects, each with one window and its "label" and "Expanded".
#include <wx/xrc/xmlres.h>

#include "kespFoldDefs.h"

class wxKespFoldBook;

/// XRC handler of the fold book; its users register it themselves.
class KESPFOLD_API wxKespFoldXmlHandler : public wxXmlResourceHandler {
public:
    wxKespFoldXmlHandler();
    ~wxKespFoldXmlHandler() override;
    // The base owns its resource implementation: a copy would free it twice.
    wxKespFoldXmlHandler(const wxKespFoldXmlHandler&) = delete;
    wxKespFoldXmlHandler& operator=(const wxKespFoldXmlHandler&) = delete;

    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxObject* CreatePage();
    wxObject* CreateBook();

    wxKespFoldBook* m_book = nullptr;  // the book whose pages are being built
    bool m_isInside = false;           // inside a book: only its pages are ours

    wxDECLARE_DYNAMIC_CLASS(wxKespFoldXmlHandler);
};
