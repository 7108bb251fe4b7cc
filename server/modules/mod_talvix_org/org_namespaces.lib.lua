-- The namespaces of the organisation service and the plug-ins' IQs, shared
-- by the parts of the module.
return {
	SERVERS = "jabber:iq:talvix:servers";
	USERINFO = "jabber:iq:talvix:userinfo";
	DEPARTMENTS = "jabber:iq:talvix:departments";
	WEBLINKS = "jabber:iq:talvix:weblinks";
	ONLINE = "jabber:iq:talvix:online";
	PUSH = "urn:talvix:push";
	GETPRESENCE = "jabber:iq:getpresence";
	DOWNLOAD = "jabber:iq:downloadallusers";
	NETFAX_CONFIG = "jabber:iq:getnetfaxconfig";
	NETFAX_PROPERTY = "jabber:iq:getnetfaxproperty";
	NETFAX_ACTION = "jabber:iq:netfaxaction";
	DESKPHONE = "jabber:iq:talvix:deskphone";
	OFFLINE = "urn:talvix:offline";
	GROUP = "urn:talvix:group";
	SMS = "urn:talvix:sms";
	HITLIST = "jabber:iq:financehitlist";
	LABELS = "jabber:iq:getinterfacelabels";
	LECTURE = "jabber:iq:lecture";
	MSGTYPE = "jabber:iq:ostrelMsgtype";
	NOTICE = "jabber:iq:messageNotice";
	HISTORY = "jabber:iq:messageToword";
	OTHERPASSWORD = "jabber:iq:otherpassword";
	SECRETARY = "jabber:iq:talvix:secretary";
	CLUSTER = "urn:talvix:cluster";
	PASSWORD = "urn:talvix:password";
	CHECKUSERS = "urn:talvix:checkusers";
	OFFLINEFILE = "urn:talvix:offlinefile";
};
