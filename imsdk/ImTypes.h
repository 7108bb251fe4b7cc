#pragma once
// Enumerations shared by the IM data model and the IM core.

/// Kind of a chat, broadcast or notice message.
enum MessageType {
    MESSAGE_NORMAL = 0,
    MESSAGE_CHAT,
    MESSAGE_GROUPCHAT,
    MESSAGE_HEADLINE,
    MESSAGE_ERROR,
    MESSAGE_BROADCAST,
    MESSAGE_NOTICE,
    MESSAGE_SMS,
    MESSAGE_INVITE,  ///< a peer's invitation into a group chat (XEP-0249)
};

/// How a broadcast may be answered.
enum MessageReplyType {
    REPLY_NONE = 0,
    REPLY_TO_SENDER,
    REPLY_TO_ALL,
};

/// Presence stanza type.
enum Presence_Type {
    PRESENCE_AVAILABLE = 0,
    PRESENCE_UNAVAILABLE,
    PRESENCE_SUBSCRIBE,
    PRESENCE_SUBSCRIBED,
    PRESENCE_UNSUBSCRIBE,
    PRESENCE_UNSUBSCRIBED,
    PRESENCE_PROBE,
    PRESENCE_ERROR,
};

/// Presence show mode.
enum Presence_Mode {
    PRESENCE_MODE_AVAILABLE = 0,
    PRESENCE_MODE_CHAT,
    PRESENCE_MODE_AWAY,
    PRESENCE_MODE_XA,
    PRESENCE_MODE_DND,
};

/// Presence of a contact as the client shows it. A missing own presence counts as PTYPE_OFFLINE.
enum PTYPE {
    PTYPE_AVAILABLE = 0,
    PTYPE_AWAY = 1,
    PTYPE_OFFLINE = 2,
};

/// What group of numbers an SMS send result is about.
enum SmsDataObject {
    SMS_OBJECT_MOBILE = 0,
    SMS_OBJECT_USER,
    SMS_OBJECT_DEPARTMENT,
    SMS_OBJECT_GROUP,
};
