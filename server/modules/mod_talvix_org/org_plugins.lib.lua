-- The plug-ins' IQ services: hit list, interface labels, lectures, message
-- types, system notices, other passwords and room history pages.

local st = require "util.stanza";
local jid_bare = require "util.jid".bare;
local jid_prep = require "util.jid".prep;
local NS = module:require("org_namespaces");

-- The account that answers room-history pages (jabber:iq:messageToword).
local history_account = module:get_option_string("talvix_history_account", "admin@" .. module.host);

-- `org`: the fixture's data and the helpers the module shares (see mod_talvix_org.lua).
return function(org)
	local data, text, sessions_of = org.data, org.text, org.sessions_of;

	-- Hit list (jabber:iq:financehitlist): peers reported by clients, kept while
	-- the server runs, by name.
	local hitlist = {};

	local function is_ip(text)
		if not text then return false; end
		local a, b, c, d = text:match("^(%d+)%.(%d+)%.(%d+)%.(%d+)$");
		if a then
			for _, n in ipairs({ a, b, c, d }) do if tonumber(n) > 255 then return false; end end
			return true;
		end
		return text:find(":", 1, true) ~= nil and text:match("^[%x:%.]+$") ~= nil;
	end


	local function hitlist_reply(stanza)
		local x = stanza.tags[1];
		local peer = x:get_child("peer");
		local name = peer and peer:get_child_text("name");
		local reply = st.reply(stanza);
		if x.attr.action == "getip" then
			if not name or name == "" then return st.error_reply(stanza, "modify", "bad-request", "no peer name"); end
			local bare = name:find("@", 1, true) and jid_bare(name) or (name .. "@" .. module.host);
			local session = sessions_of(bare)[1];
			if not session or not session.ip then return st.error_reply(stanza, "cancel", "item-not-found", "not signed in"); end
			return reply:tag("x", { xmlns = NS.HITLIST, action = "getip" })
				:tag("peer"):tag("name"):text(name):up():tag("ip"):text(session.ip):up():up();
		elseif x.attr.action == "add" then
			local ip = peer and peer:get_child_text("ip");
			local action, reason = "add_success", "listed";
			if not name or name == "" then
				action, reason = "add_fail", "no peer name";
			elseif not is_ip(ip) then
				action, reason = "add_fail", "not an IP address";
			elseif hitlist[name] then
				action, reason = "add_fail", "already listed";
			else
				hitlist[name] = { ip = ip, desc = x:get_child_text("desc"), by = jid_bare(stanza.attr.from) };
			end
			return reply:tag("x", { xmlns = NS.HITLIST, action = action })
				:tag("peer"):tag("name"):text(name or ""):up():up()
				:tag("reason"):text(reason):up();
		end
		return st.error_reply(stanza, "modify", "bad-request", "unknown action");
	end

	-- Interface labels (jabber:iq:getinterfacelabels): the fixture's "labels",
	-- each {name, label, id (31001 to 31051), order, url}.
	local function labels_reply(stanza)
		local reply = st.reply(stanza):tag("x", { xmlns = NS.LABELS });
		for _, l in ipairs(data.labels or {}) do
			reply:tag("url", { name = text(l.name), label = text(l.label), id = text(l.id), order = text(l.order) })
				:text(text(l.url) or ""):up();
		end
		return reply;
	end

	-- Lectures (jabber:iq:lecture): the fixture's "lectures", each {session,
	-- expert (bare JID), title, starttime, endtime}. The module keeps each
	-- lecture's audience and forbidden users while it runs. Replies go to the
	-- requester; the other side hears of it by a push from the domain.
	local lecture_state = {};  -- session id -> { audience = {bare = true}, forbidden = {bare = true} }

	local function lecture_of(id)
		for _, l in ipairs(data.lectures or {}) do
			if text(l.session) == id then
				local state = lecture_state[id];
				if not state then
					state = { audience = {}, forbidden = {} };
					lecture_state[id] = state;
				end
				return l, state;
			end
		end
	end

	local function user_record(bare)
		local u = (data.users or {})[bare] or {};
		return { jid = bare, name = text(u.name) or "", nick = text(u.nick) or text(u.name) or "", sex = text(u.sex) or "0" };
	end

	local function as_bare(who)
		if not who or who == "" then return nil; end
		if not who:find("@", 1, true) then who = who .. "@" .. module.host; end
		return jid_bare(who);
	end

	local function lecture_x(action, figure, id)
		local x = st.stanza("x", { xmlns = NS.LECTURE, action = action });
		if figure then x:tag("figure"):text(figure):up(); end
		return x:tag("sessionId"):text(id):up();
	end

	local function add_times(x, l)
		return x:tag("title"):text(text(l.title) or ""):up()
			:tag("starttime"):text(text(l.starttime) or ""):up()
			:tag("endtime"):text(text(l.endtime) or ""):up();
	end

	local function push_to(bare, x)
		for _, session in ipairs(sessions_of(bare)) do
			module:send(st.iq({ type = "set", from = module.host, to = session.full_jid, id = "lecture" .. tostring(os.time()) .. tostring(math.random(1e9)) })
				:add_child(st.clone(x)));
		end
	end

	local function lecture_fail(stanza, action, id, reason)
		local me = jid_bare(stanza.attr.from) or "";
		return st.reply(stanza):add_child(st.stanza("x", { xmlns = NS.LECTURE, action = action })
			:tag("reason"):text(reason):up():tag("sessionId"):text(id or ""):up()
			:tag("myid"):text(me:match("^([^@]+)@") or me):up());
	end

	local function sorted_keys(set)
		local list = {};
		for k in pairs(set) do list[#list + 1] = k; end
		table.sort(list);
		return list;
	end

	local function lecture_reply(stanza)
		local x = stanza.tags[1];
		local action = x.attr.action;
		local id = x:get_child_text("sessionId") or "";
		local me = jid_bare(stanza.attr.from);
		local fail = stanza.attr.type == "get" and "fetch_fail" or "add_fail";
		local l, state = lecture_of(id);
		if not l then return lecture_fail(stanza, fail, id, "no such lecture"); end
		local expert = jid_bare(text(l.expert));
		local is_expert = me == expert;
		local users = {};
		for u in x:childtags("user") do
			local b = as_bare(u:get_text());
			if b then users[#users + 1] = b; end
		end

		if action == "add" then
			if is_expert then return lecture_fail(stanza, fail, id, "the expert does not join"); end
			state.audience[me] = true;
			local mine = add_times(lecture_x("add", "audience", id), l)
				:tag("user", user_record(expert)):up()
				:tag("forbid"):text(state.forbidden[me] and "true" or "false"):up();
			push_to(expert, add_times(lecture_x("add", "expert", id), l):tag("user", user_record(me)):up());
			return st.reply(stanza):add_child(mine);
		elseif action == "exit" then
			state.audience[me] = nil;
			push_to(expert, lecture_x("exit", "expert", id):tag("user"):text(me):up());
			return st.reply(stanza);
		end

		-- Everything else is the expert's.
		if not is_expert then return lecture_fail(stanza, fail, id, "only the expert may ask"); end
		if action == "fetch" then
			local mine = add_times(lecture_x("fetch", "expert", id), l);
			for _, b in ipairs(sorted_keys(state.audience)) do mine:tag("user", user_record(b)):up(); end
			return st.reply(stanza):add_child(mine);
		elseif action == "dismiss" then
			for _, b in ipairs(sorted_keys(state.audience)) do push_to(b, lecture_x("dismiss", "audience", id)); end
			lecture_state[id] = nil;
			return st.reply(stanza):add_child(lecture_x("dismiss", "expert", id));
		elseif action == "kick" or action == "forbid" or action == "unforbid" then
			local mine = lecture_x(action, "expert", id);
			for _, b in ipairs(users) do
				if action == "kick" then state.audience[b] = nil;
				elseif action == "forbid" then state.forbidden[b] = true;
				else state.forbidden[b] = nil; end
				mine:tag("user"):text(b):up();
				push_to(b, lecture_x(action, "audience", id):tag("user"):text(b):up());
			end
			return st.reply(stanza):add_child(mine);
		elseif action == "getforbid" then
			local mine = lecture_x("getforbid", "expert", id);
			for _, b in ipairs(sorted_keys(state.forbidden)) do mine:tag("user"):text(b):up(); end
			return st.reply(stanza):add_child(mine);
		end
		return lecture_fail(stanza, fail, id, "unknown action");
	end

	-- Message types (jabber:iq:ostrelMsgtype): the fixture's "msgtypes" plus
	-- the ones added while the server runs; the module assigns each a uri.
	local msgtypes = {};      -- in order: { uri, typeId, label }
	local next_msgtype = 1;

	local function new_msgtype_uri()
		local uri = "urn:talvix:msgtype:" .. next_msgtype;
		next_msgtype = next_msgtype + 1;
		return uri;
	end

	for _, t in ipairs(data.msgtypes or {}) do
		msgtypes[#msgtypes + 1] = { uri = text(t.uri) or new_msgtype_uri(), typeId = text(t.typeId) or "",
			label = text(t.label) or "" };
	end

	local function msgtype_element(t, action)
		local el = st.stanza("msgtype", { action = action });
		el:tag("uri"):text(t.uri):up():tag("typeId"):text(t.typeId):up():tag("label"):text(t.label):up();
		return el;
	end

	local function msgtype_reply(stanza)
		local request = stanza.tags[1]:get_child("msgtype");
		local action = request and request.attr.action;
		if stanza.attr.type == "get" then
			local reply = st.reply(stanza):tag("x", { xmlns = NS.MSGTYPE });
			for _, t in ipairs(msgtypes) do reply:add_child(msgtype_element(t)); end
			return reply;
		end
		if action == "add" then
			local type_id, label = request:get_child_text("typeId"), request:get_child_text("label");
			if not type_id or type_id == "" or not label or label == "" then
				return st.error_reply(stanza, "modify", "bad-request", "typeId and label needed");
			end
			local t = { uri = new_msgtype_uri(), typeId = type_id, label = label };
			msgtypes[#msgtypes + 1] = t;
			return st.reply(stanza):tag("x", { xmlns = NS.MSGTYPE }):add_child(msgtype_element(t, "add"));
		end
		if action == "delete" then
			local uri = request:get_child_text("uri");
			for i, t in ipairs(msgtypes) do
				if t.uri == uri then
					table.remove(msgtypes, i);
					return st.reply(stanza):tag("x", { xmlns = NS.MSGTYPE })
						:tag("msgtype", { action = "delete" }):tag("uri"):text(uri):up():up();
				end
			end
			return st.error_reply(stanza, "cancel", "item-not-found", "no such message type");
		end
		return st.error_reply(stanza, "modify", "bad-request", "unknown message-type action");
	end

	-- A system notice (jabber:iq:messageNotice): each receiver (bare JIDs or
	-- user names, separated by "," or ";") gets a headline message from the
	-- server carrying the notice as sent, with the requester named by the server.
	local function notice_reply(stanza)
		if stanza.attr.type ~= "set" then return st.error_reply(stanza, "modify", "bad-request"); end
		local notice = stanza.tags[1]:get_child("message");
		local receivers = notice and notice:get_child_text("receiver") or "";
		local targets = {};
		for item in receivers:gmatch("[^,;%s]+") do
			if not item:find("@", 1, true) then item = item .. "@" .. module.host; end
			local bare = jid_prep(item);
			if bare and jid_bare(bare) == bare then targets[#targets + 1] = bare; end
		end
		if #targets == 0 then return st.error_reply(stanza, "modify", "bad-request", "no receiver"); end
		local requester = jid_bare(stanza.attr.from) or "";
		for _, to in ipairs(targets) do
			local m = st.message({ type = "headline", from = module.host, to = to });
			local title = notice:get_child_text("title");
			if title and title ~= "" then m:tag("subject"):text(title):up(); end
			m:tag("body"):text(notice:get_child_text("body") or ""):up();
			m:tag("x", { xmlns = NS.NOTICE, requester = requester }):add_child(st.clone(notice));
			module:send(m);
		end
		return st.reply(stanza);
	end

	-- The user's password for another web application (jabber:iq:otherpassword),
	-- from the fixture's "other_passwords" by bare JID.
	local function otherpassword_reply(stanza)
		local password = (data.other_passwords or {})[jid_bare(stanza.attr.from) or ""];
		if type(password) ~= "string" then return st.error_reply(stanza, "cancel", "item-not-found"); end
		return st.reply(stanza):tag("x", { xmlns = NS.OTHERPASSWORD }):tag("otherpassword"):text(password):up();
	end

	-- One page of a room's history (jabber:iq:messageToword), asked of the
	-- history account: the window data of the fixture's "history_page", with
	-- the room and sender of the request.
	local function history_reply(stanza)
		local request = stanza.tags[1]:get_child("meeting");
		if not request or request.attr.action ~= "get" then
			return st.error_reply(stanza, "modify", "bad-request", "meeting get expected");
		end
		local page = data.history_page or {};
		local meeting = st.stanza("meeting", { action = "getfile" });
		meeting:tag("chattype"):text(request:get_child_text("chatType") or text(page.chattype) or ""):up();
		if page.resource then meeting:tag("resource"):text(text(page.resource)):up(); end
		local room = request:get_child_text("mucRoomId");
		if room and room ~= "" then meeting:tag("roomId"):text(room):up(); end
		meeting:tag("sender"):text(request:get_child_text("sender") or ""):up();
		meeting:tag("title"):text(text(page.title) or ""):up();
		meeting:tag("defaultTopMessage"):text(text(page.defaultTopMessage) or ""):up();
		return st.reply(stanza):tag("x", { xmlns = NS.HISTORY }):add_child(meeting);
	end

	module:hook("iq/bare", function(event)
		local origin, stanza = event.origin, event.stanza;
		if jid_bare(stanza.attr.to) ~= history_account or origin.type ~= "c2s" then return; end
		local payload = stanza.tags[1];
		if not payload or payload.attr.xmlns ~= NS.HISTORY then return; end
		module:log("info", "talvix-request %s %s from %s to %s", tostring(stanza.attr.type), NS.HISTORY,
			tostring(stanza.attr.from), history_account);
		if stanza.attr.type ~= "get" then
			origin.send(st.error_reply(stanza, "modify", "bad-request", "history pages are asked with get"));
			return true;
		end
		origin.send(history_reply(stanza));
		return true;
	end, 100);

	-- Answered after the fixture's iq_replies, which win for these namespaces.
	local plugin_handlers = {
		[NS.MSGTYPE] = msgtype_reply,
		[NS.NOTICE] = notice_reply,
		[NS.OTHERPASSWORD] = otherpassword_reply,
		[NS.HITLIST] = hitlist_reply,
		[NS.LABELS] = labels_reply,
		[NS.LECTURE] = lecture_reply,
	};

	return {
		handlers = plugin_handlers;
	};
end;
