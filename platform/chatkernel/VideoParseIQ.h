#pragma once
// A video room the video service created for the user: the payload of
// jabEVT_JABBER_VIDEOROOM_CREATED.
#include <wx/string.h>

#include "Dax_Xml2.h"

class VideoParseIQ : public Dax_Xml2 {
public:
    VideoParseIQ() = default;
    VideoParseIQ(const wxString& room, const wxString& name, const wxString& creator, const wxString& address)
        : m_room(room), m_name(name), m_creator(creator), m_address(address) {}
    wxString GetRoom() const { return m_room; }        ///< the room's number
    wxString GetName() const { return m_name; }        ///< its title; may be empty
    wxString GetCreator() const { return m_creator; }  ///< the creating user's bare JID
    wxString GetAddress() const { return m_address; }  ///< where the video conference runs

private:
    wxString m_room, m_name, m_creator, m_address;
};
