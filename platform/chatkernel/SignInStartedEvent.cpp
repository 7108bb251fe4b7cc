/*
 * Gives the event type declared in the header its definition.
 */
#include "SignInStartedEvent.h"

wxDEFINE_EVENT(jabEVT_JABBER_SIGNIN_STARTED, JabberEvent);
