-- Talvix organisation service: answers the organisation protocol
-- (docs/org-protocol.md) and the plug-ins' IQ namespaces from a fixture file,
-- and lets configured accounts push stanzas to users (for tests and demos).
local st = require "util.stanza";
local json = require "util.json";
local xml = require "util.xml";
local jid_bare = require "util.jid".bare;
local jid_prep = require "util.jid".prep;
local jid_split = require "util.jid".split;
local load_roster = require "core.rostermanager".load_roster;
local user_exists = require "core.usermanager".user_exists;
local base64_encode = require "util.encodings".base64.encode;

local NS_SERVERS = "jabber:iq:talvix:servers";
local NS_USERINFO = "jabber:iq:talvix:userinfo";
local NS_DEPARTMENTS = "jabber:iq:talvix:departments";
local NS_WEBLINKS = "jabber:iq:talvix:weblinks";
local NS_ONLINE = "jabber:iq:talvix:online";
local NS_PUSH = "urn:talvix:push";
local NS_GETPRESENCE = "jabber:iq:getpresence";
local NS_DOWNLOAD = "jabber:iq:downloadallusers";
local NS_NETFAX_CONFIG = "jabber:iq:getnetfaxconfig";
local NS_NETFAX_PROPERTY = "jabber:iq:getnetfaxproperty";
local NS_NETFAX_ACTION = "jabber:iq:netfaxaction";
local NS_DESKPHONE = "jabber:iq:talvix:deskphone";
local NS_OFFLINE = "urn:talvix:offline";
local NS_GROUP = "urn:talvix:group";
local NS_SMS = "urn:talvix:sms";
local NS_HITLIST = "jabber:iq:financehitlist";
local NS_LABELS = "jabber:iq:getinterfacelabels";
local NS_LECTURE = "jabber:iq:lecture";
local NS_MSGTYPE = "jabber:iq:ostrelMsgtype";
local NS_NOTICE = "jabber:iq:messageNotice";
local NS_HISTORY = "jabber:iq:messageToword";
local NS_OTHERPASSWORD = "jabber:iq:otherpassword";
local NS_SECRETARY = "jabber:iq:talvix:secretary";
local NS_CLUSTER = "urn:talvix:cluster";
local NS_PASSWORD = "urn:talvix:password";
local NS_CHECKUSERS = "urn:talvix:checkusers";
local NS_OFFLINEFILE = "urn:talvix:offlinefile";

local fixture_file = module:get_option_string("talvix_fixture_file");
local pushers = module:get_option_set("talvix_pushers", {});
-- Records per chunk of the organisation download; a chunk is also cut when
-- its text grows past download_chunk_bytes, so every stanza stays far below
-- the client's limit of 1 MB.
local download_chunk_size = module:get_option_number("talvix_download_chunk_size", 500);
local download_chunk_bytes = 256 * 1024;
-- The account that answers room-history pages (jabber:iq:messageToword).
local history_account = module:get_option_string("talvix_history_account", "admin@" .. module.host);

local data = { servers = {}, users = {}, departments = {}, weblinks = {}, branches = {}, iq_replies = {},
	labels = {}, lectures = {} };

local function load_fixture()
	if not fixture_file then return; end
	local f, err = io.open(fixture_file);
	if not f then
		module:log("error", "cannot open fixture %s: %s", fixture_file, tostring(err));
		return;
	end
	local text = f:read("*a");
	f:close();
	local d, derr = json.decode(text);
	if type(d) ~= "table" then
		module:log("error", "fixture %s is not a JSON object: %s", fixture_file, tostring(derr));
		return;
	end
	for k, v in pairs(d) do data[k] = v; end
end
load_fixture();

local function text(v)
	if v == nil or v == json.null then return nil; end
	return tostring(v);
end

local function servers_reply(stanza)
	local reply = st.reply(stanza):tag("query", { xmlns = NS_SERVERS });
	for _, s in ipairs(data.servers or {}) do
		reply:tag("server", { name = text(s.name), address = text(s.address), port = text(s.port),
			kind = text(s.kind), key = text(s.key), backup = text(s.backup), state = text(s.state) }):up();
	end
	return reply;
end

local function user_attrs(bare, u)
	return { jid = bare, name = text(u.name), title = text(u.title), depart = text(u.depart),
		mobile = text(u.mobile), email = text(u.email), order = text(u.order) };
end

local function userinfo_reply(stanza)
	local query = stanza.tags[1];
	local bare = jid_bare(stanza.attr.from);
	if query.attr.jid and query.attr.jid ~= "" then bare = jid_bare(query.attr.jid); end
	-- The list form: <user jid="..."/> children ask for several users at once;
	-- the known ones are answered, unknown ones left out.
	local asked = {};
	for item in query:childtags("user") do
		local j = item.attr.jid and jid_bare(item.attr.jid);
		if j then asked[#asked + 1] = j; end
	end
	if #asked == 0 then asked[1] = bare; end
	module:log("info", "talvix-userinfo %s", table.concat(asked, " "));
	local reply = st.reply(stanza):tag("query", { xmlns = NS_USERINFO });
	local found = 0;
	for _, j in ipairs(asked) do
		local u = j and (data.users or {})[j];
		if u then
			reply:tag("user", user_attrs(j, u)):up();
			found = found + 1;
		end
	end
	if found == 0 then return st.error_reply(stanza, "cancel", "item-not-found"); end
	return reply;
end

-- The organisation of a branch server (fixture "branches", by server key),
-- or this server's own.
local function org_of(server)
	if server and server ~= "" then
		local b = (data.branches or {})[server];
		if type(b) ~= "table" then return nil; end
		return b;
	end
	return data;
end

-- Sorted JIDs of an organisation, all and by department, made once: a
-- large organisation is asked about one department at a time.
local function users_by_depart(org)
	if org._index then return org._index; end
	local index = { all = {}, by_depart = {} };
	for bare in pairs(org.users or {}) do index.all[#index.all + 1] = bare; end
	table.sort(index.all);
	for _, bare in ipairs(index.all) do
		local u = org.users[bare];
		local d = type(u) == "table" and text(u.depart) or "";
		local list = index.by_depart[d];
		if not list then list = {}; index.by_depart[d] = list; end
		list[#list + 1] = bare;
	end
	org._index = index;
	return index;
end
-- Made at load: otherwise the first department request after a start waits
-- for the whole organisation's sort.
users_by_depart(data);
for _, branch in pairs(data.branches or {}) do
	if type(branch) == "table" then users_by_depart(branch); end
end

local function departments_reply(stanza)
	local query = stanza.tags[1];
	local org = org_of(query.attr.server);
	if not org then return st.error_reply(stanza, "cancel", "item-not-found", "no such server"); end
	local wanted = query.attr.depart;
	if wanted == "" then wanted = nil; end
	local with_users = query.attr.users ~= "none";
	-- Paging: `max` users from position `first` (0-based); `next` on the
	-- reply says where the next page starts. Without `max`, every user.
	local first, max = 0, nil;
	if query.attr.first ~= nil then
		first = tonumber(query.attr.first);
		if not first or first < 0 or first % 1 ~= 0 then
			return st.error_reply(stanza, "modify", "bad-request", "first is not a position");
		end
	end
	if query.attr.max ~= nil then
		max = tonumber(query.attr.max);
		if not max or max < 1 or max % 1 ~= 0 then
			return st.error_reply(stanza, "modify", "bad-request", "max is not a positive count");
		end
	end
	local reply = st.reply(stanza):tag("query", { xmlns = NS_DEPARTMENTS });
	if query.attr.server then reply.attr.server = query.attr.server; end
	if first == 0 then  -- the departments come with the first page only
		for _, d in ipairs(org.departments or {}) do
			if not wanted or text(d.id) == wanted or text(d.parent) == wanted then
				reply:tag("depart", { id = text(d.id), name = text(d.name), parent = text(d.parent),
					order = text(d.order) }):up();
			end
		end
	end
	if not with_users then return reply; end
	local index = users_by_depart(org);
	local list = wanted and (index.by_depart[wanted] or {}) or index.all;
	local last = max and math.min(#list, first + max) or #list;
	for i = first + 1, last do
		local bare = list[i];
		reply:tag("user", user_attrs(bare, org.users[bare])):up();
	end
	if last < #list then reply.tags[1].attr.next = tostring(last); end
	return reply;
end

-- Users of the organisation with an available session on this host; a
-- branch's count comes from its fixture ("online").
local function online_reply(stanza)
	local server = stanza.tags[1].attr.server;
	local count = 0;
	if server and server ~= "" then
		local b = org_of(server);
		if not b then return st.error_reply(stanza, "cancel", "item-not-found", "no such server"); end
		count = tonumber(b.online) or 0;
	else
		local host = prosody.hosts[module.host];
		for bare, user in pairs(host and host.sessions or {}) do
			local jid = bare .. "@" .. module.host;
			if (data.users or {})[jid] then
				for _, session in pairs(user.sessions or {}) do
					if session.presence and session.presence.attr.type == nil then
						count = count + 1;
						break;
					end
				end
			end
		end
	end
	local reply = st.reply(stanza):tag("query", { xmlns = NS_ONLINE, count = tostring(count) });
	if server then reply.attr.server = server; end
	return reply;
end

local function weblinks_reply(stanza)
	local reply = st.reply(stanza):tag("query", { xmlns = NS_WEBLINKS });
	local keys = {};
	for key in pairs(data.weblinks or {}) do keys[#keys + 1] = key; end
	table.sort(keys);
	for _, key in ipairs(keys) do
		reply:tag("link", { key = key, url = text(data.weblinks[key]) }):up();
	end
	return reply;
end

-- Colleagues' presence (jabber:iq:getpresence): the sessions that asked
-- about a department, by department id and by user, and the reverse.
local watchers = {};        -- depart id -> { [full jid] = true }
local user_watchers = {};   -- bare jid -> { [full jid] = true }
local watching = {};        -- full jid -> { departs = {id = true}, users = {bare = true} }

local function available_presences(bare)
	local node = bare:match("^([^@]+)@");
	local host = prosody.hosts[module.host];
	local user = node and host and host.sessions and host.sessions[node];
	local list = {};
	for _, session in pairs(user and user.sessions or {}) do
		if session.presence and session.full_jid then
			list[#list + 1] = { from = session.full_jid, stanza = session.presence };
		end
	end
	return list;
end

-- The members of a department that may be online: all of them, or, when
-- fewer users are signed in than the department has members, the signed-in
-- ones of the department (a department of 100,000 is not walked per request).
local function online_members(depart)
	local members = users_by_depart(data).by_depart[depart] or {};
	local host = prosody.hosts[module.host];
	local nodes = {};
	for node in pairs(host and host.sessions or {}) do
		if #nodes >= #members then
			local all = {};
			for i, bare in ipairs(members) do all[i] = bare; end
			return all;
		end
		nodes[#nodes + 1] = node;
	end
	local online = {};
	for _, node in ipairs(nodes) do
		local bare = node .. "@" .. module.host;
		local u = (data.users or {})[bare];
		if type(u) == "table" and (text(u.depart) or "") == depart then online[#online + 1] = bare; end
	end
	table.sort(online);
	return online;
end

local function send_presence_copy(to, from, stanza)
	local session = prosody.full_sessions[to];
	if not session then return; end
	local copy = st.clone(stanza);
	copy.attr.from, copy.attr.to, copy.attr.xmlns = from, to, nil;
	session.send(copy);
end

local function unwatch_all(full)
	local w = watching[full];
	if not w then return; end
	for id in pairs(w.departs) do if watchers[id] then watchers[id][full] = nil; end end
	for bare in pairs(w.users) do if user_watchers[bare] then user_watchers[bare][full] = nil; end end
	watching[full] = nil;
end

-- <x xmlns="jabber:iq:getpresence" action="watch|unwatch"><departid/>|<username/></x>:
-- the members' current presences go to the asker, then the empty result;
-- their changes follow until "unwatch" or the asker's session ends.
local function getpresence_reply(origin, stanza)
	local x = stanza.tags[1];
	local full = stanza.attr.from or origin.full_jid;
	local depart = x:get_child_text("departid");
	local username = x:get_child_text("username");
	if (not depart or depart == "") and (not username or username == "") then
		return st.error_reply(stanza, "modify", "bad-request", "departid or username needed");
	end
	local members = {};
	if depart and depart ~= "" then members = online_members(depart); end
	if username and username ~= "" then
		if not username:find("@", 1, true) then username = username .. "@" .. module.host; end
		username = jid_bare(username) or username;
		members[#members + 1] = username;
	end
	local w = watching[full] or { departs = {}, users = {} };
	if x.attr.action == "unwatch" then
		if depart and watchers[depart] then watchers[depart][full] = nil; w.departs[depart] = nil; end
		if username and user_watchers[username] then user_watchers[username][full] = nil; w.users[username] = nil; end
		return st.reply(stanza);
	end
	watching[full] = w;
	if depart and depart ~= "" then
		watchers[depart] = watchers[depart] or {};
		watchers[depart][full] = true;
		w.departs[depart] = true;
	end
	if username and username ~= "" then
		user_watchers[username] = user_watchers[username] or {};
		user_watchers[username][full] = true;
		w.users[username] = true;
	end
	for _, bare in ipairs(members) do
		for _, p in ipairs(available_presences(bare)) do
			if p.from ~= full then send_presence_copy(full, p.from, p.stanza); end
		end
	end
	return st.reply(stanza);
end

-- A user's broadcast presence (and the unavailable one prosody makes when a
-- session ends) goes to every session watching the user or the department.
module:hook("presence/bare", function(event)
	local origin, stanza = event.origin, event.stanza;
	local t = stanza.attr.type;
	if stanza.attr.to or (t ~= nil and t ~= "unavailable") or origin.type ~= "c2s" or not origin.full_jid then return; end
	local bare = jid_bare(origin.full_jid);
	local u = (data.users or {})[bare];
	local targets = {};
	for full in pairs(user_watchers[bare] or {}) do targets[full] = true; end
	if u then for full in pairs(watchers[text(u.depart) or ""] or {}) do targets[full] = true; end end
	for full in pairs(targets) do
		if full ~= origin.full_jid then send_presence_copy(full, origin.full_jid, stanza); end
	end
end, 10);

module:hook("resource-unbind", function(event)
	if event.session and event.session.full_jid then unwatch_all(event.session.full_jid); end
end);

-- The organisation download: every user as one record of 18 fields
-- separated by "%%" and ended by "||", in UTF-8, sent base64-encoded in
-- chunks, each as its own result to the request's id.
local function download_record(bare, u)
	local jid = bare;
	if text(u.resource) then jid = bare .. "/" .. text(u.resource); end
	local fields = {
		jid,                    -- 0 JID, with a resource when the fixture gives one
		"",                     -- 1
		text(u.name) or "",     -- 2 name
		"",                     -- 3
		text(u.age) or "",      -- 4 age
		text(u.title) or "",    -- 5 label (title)
		text(u.email) or "",    -- 6 e-mail
		text(u.updated) or "",  -- 7 time of the last change
		text(u.sex) or "",      -- 8 sex (1 girl)
		text(u.mobile) or "",   -- 9 mobile
		text(u.phone) or "",    -- 10 phone
		text(u.voip) or "",     -- 11 VoIP number
		text(u.depart) or "",   -- 12 department id
		"",                     -- 13
		text(u.type) or "",     -- 14 user type
		text(u.order) or "",    -- 15 order
		text(u.selforder) or "", -- 16 own order
		text(u.abcname) or "",  -- 17 spelling for sorting
	};
	return table.concat(fields, "%%") .. "||";
end

local function download_replies(origin, stanza)
	local request = stanza.tags[1];
	local index = users_by_depart(data);
	local chunks, current, size, first = {}, {}, 0, 1;
	for i, bare in ipairs(index.all) do
		local record = download_record(bare, data.users[bare]);
		if #current > 0 and (#current >= download_chunk_size or size + #record > download_chunk_bytes) then
			chunks[#chunks + 1] = { num = first, text = table.concat(current) };
			current, size, first = {}, 0, i;
		end
		current[#current + 1] = record;
		size = size + #record;
	end
	if #current > 0 then chunks[#chunks + 1] = { num = first, text = table.concat(current) }; end
	local all = (request.attr.downloadtime == "0" or not request.attr.downloadtime) and "1" or "0";
	if #chunks == 0 then
		origin.send(st.reply(stanza):tag("x", { xmlns = NS_DOWNLOAD, downloadall = all })
			:tag("max"):text("0"):up():tag("batch"):text("0"):up());
		return true;
	end
	for _, chunk in ipairs(chunks) do
		origin.send(st.reply(stanza):tag("x", { xmlns = NS_DOWNLOAD, downloadall = all })
			:tag("info"):text(base64_encode(chunk.text)):up()
			:tag("num"):text(tostring(chunk.num)):up()
			:tag("max"):text(tostring(#index.all)):up()
			:tag("batch"):text(tostring(#chunks)):up());
	end
	return true;
end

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

local function sessions_of(bare)
	local node = bare and bare:match("^([^@]+)@");
	local host = prosody.hosts[module.host];
	local user = node and host and host.sessions and host.sessions[node];
	local list = {};
	for _, session in pairs(user and user.sessions or {}) do
		if session.full_jid then list[#list + 1] = session; end
	end
	return list;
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
		return reply:tag("x", { xmlns = NS_HITLIST, action = "getip" })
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
		return reply:tag("x", { xmlns = NS_HITLIST, action = action })
			:tag("peer"):tag("name"):text(name or ""):up():up()
			:tag("reason"):text(reason):up();
	end
	return st.error_reply(stanza, "modify", "bad-request", "unknown action");
end

-- Interface labels (jabber:iq:getinterfacelabels): the fixture's "labels",
-- each {name, label, id (31001 to 31051), order, url}.
local function labels_reply(stanza)
	local reply = st.reply(stanza):tag("x", { xmlns = NS_LABELS });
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
	local x = st.stanza("x", { xmlns = NS_LECTURE, action = action });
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
	return st.reply(stanza):add_child(st.stanza("x", { xmlns = NS_LECTURE, action = action })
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
		local reply = st.reply(stanza):tag("x", { xmlns = NS_MSGTYPE });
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
		return st.reply(stanza):tag("x", { xmlns = NS_MSGTYPE }):add_child(msgtype_element(t, "add"));
	end
	if action == "delete" then
		local uri = request:get_child_text("uri");
		for i, t in ipairs(msgtypes) do
			if t.uri == uri then
				table.remove(msgtypes, i);
				return st.reply(stanza):tag("x", { xmlns = NS_MSGTYPE })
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
		m:tag("x", { xmlns = NS_NOTICE, requester = requester }):add_child(st.clone(notice));
		module:send(m);
	end
	return st.reply(stanza);
end

-- The user's password for another web application (jabber:iq:otherpassword),
-- from the fixture's "other_passwords" by bare JID.
local function otherpassword_reply(stanza)
	local password = (data.other_passwords or {})[jid_bare(stanza.attr.from) or ""];
	if type(password) ~= "string" then return st.error_reply(stanza, "cancel", "item-not-found"); end
	return st.reply(stanza):tag("x", { xmlns = NS_OTHERPASSWORD }):tag("otherpassword"):text(password):up();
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
	return st.reply(stanza):tag("x", { xmlns = NS_HISTORY }):add_child(meeting);
end

module:hook("iq/bare", function(event)
	local origin, stanza = event.origin, event.stanza;
	if jid_bare(stanza.attr.to) ~= history_account or origin.type ~= "c2s" then return; end
	local payload = stanza.tags[1];
	if not payload or payload.attr.xmlns ~= NS_HISTORY then return; end
	module:log("info", "talvix-request %s %s from %s to %s", tostring(stanza.attr.type), NS_HISTORY,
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
	[NS_MSGTYPE] = msgtype_reply,
	[NS_NOTICE] = notice_reply,
	[NS_OTHERPASSWORD] = otherpassword_reply,
	[NS_HITLIST] = hitlist_reply,
	[NS_LABELS] = labels_reply,
	[NS_LECTURE] = lecture_reply,
};

-- The network fax (fixture "netfax": ftpurl, username, password, sendright,
-- recvright, sip = [{ip, label}], codes = {number = code}). Without a fixture
-- store the service is not available.
local function netfax_config_reply(stanza)
	local fax = data.netfax;
	if type(fax) ~= "table" or not text(fax.ftpurl) then
		return st.reply(stanza):tag("x", { xmlns = NS_NETFAX_CONFIG, action = "unavailable" });
	end
	local reply = st.reply(stanza):tag("x", { xmlns = NS_NETFAX_CONFIG, action = "available" });
	for _, name in ipairs({ "ftpurl", "username", "password", "sendright", "recvright" }) do
		if text(fax[name]) then reply:tag(name):text(text(fax[name])):up(); end
	end
	return reply;
end

local function netfax_property_reply(stanza)
	local reply = st.reply(stanza):tag("x", { xmlns = NS_NETFAX_PROPERTY, action = "getsip" });
	local fax = data.netfax;
	for _, sip in ipairs(type(fax) == "table" and fax.sip or {}) do
		reply:tag("sip");
		if text(sip.ip) then reply:tag("ip"):text(text(sip.ip)):up(); end
		if text(sip.label) then reply:tag("label"):text(text(sip.label)):up(); end
		reply:up();
	end
	return reply;
end

local netfax_sent = {};  -- bare JID -> session id -> { filename, recipients = {{nick, number, code}} }
local netfax_pushes = 0;

local function netfax_code(number)
	local codes = type(data.netfax) == "table" and data.netfax.codes or nil;
	return tonumber(codes and codes[number]) or 0;
end

local function add_recipients(x, recipients)
	for _, r in ipairs(recipients) do
		x:tag("user"):tag("nick"):text(r.nick):up():tag("number"):text(r.number):up()
			:tag("code"):text(tostring(r.code)):up():up();
	end
end

-- The service's report: a result per recipient, pushed from the domain.
local function push_netfax_result(origin, session_id, fax)
	netfax_pushes = netfax_pushes + 1;
	local push = st.iq({ type = "set", from = module.host, to = origin.full_jid, id = "netfax-" .. netfax_pushes })
		:tag("x", { xmlns = NS_NETFAX_ACTION, action = "result" })
		:tag("sessionId"):text(session_id):up():tag("filename"):text(fax.filename):up();
	add_recipients(push, fax.recipients);
	origin.send(push);
end

local function netfax_action(origin, stanza)
	local x = stanza.tags[1];
	local action = x.attr.action;
	local bare = jid_bare(stanza.attr.from or origin.full_jid) or "";
	local mine = netfax_sent[bare] or {};
	netfax_sent[bare] = mine;
	local session_id = x:get_child_text("sessionId") or "";
	if action == "send" then
		local fax = { filename = x:get_child_text("filename") or "", recipients = {} };
		local list = {};
		for user in (x:get_child("recipients") or st.stanza("none")):childtags("user") do
			local r = { nick = user:get_child_text("nick") or "", number = user:get_child_text("number") or "" };
			r.code = netfax_code(r.number);
			fax.recipients[#fax.recipients + 1] = r;
			list[#list + 1] = r.nick .. ":" .. r.number;
		end
		module:log("info", "talvix-netfax send sessionId=%s filename=%s realfilename=%s senderId=%s sendernum=%s sipip=%s recipients=%s",
			session_id, fax.filename, x:get_child_text("realfilename") or "", x:get_child_text("senderId") or "",
			x:get_child_text("sendernum") or "", x:get_child_text("sipip") or "", table.concat(list, ","));
		mine[session_id] = fax;
		origin.send(st.reply(stanza));
		push_netfax_result(origin, session_id, fax);
		return true;
	end
	if action == "resend" then
		local fax = mine[session_id];
		if not fax then
			origin.send(st.error_reply(stanza, "cancel", "item-not-found", "no such fax"));
			return true;
		end
		origin.send(st.reply(stanza));
		push_netfax_result(origin, session_id, fax);
		return true;
	end
	if action == "getresult" then
		local reply = st.reply(stanza):tag("x", { xmlns = NS_NETFAX_ACTION, action = "getresult" });
		local fax = mine[session_id];
		if fax then
			reply:tag("sessionId"):text(session_id):up():tag("filename"):text(fax.filename):up():tag("recipients");
			add_recipients(reply, fax.recipients);
			reply:up();
		end
		origin.send(reply);
		return true;
	end
	origin.send(st.error_reply(stanza, "modify", "bad-request", "unknown fax action"));
	return true;
end

-- The desk-phone service (fixture "deskphone": {host, port, users}); users,
-- when given, lists the bare JIDs that have it. Without one the reply names none.
local function deskphone_reply(stanza)
	local reply = st.reply(stanza):tag("query", { xmlns = NS_DESKPHONE });
	local service = data.deskphone;
	local allowed = type(service) == "table";
	if allowed and type(service.users) == "table" then
		allowed = false;
		local bare = jid_bare(stanza.attr.from or "");
		for _, user in ipairs(service.users) do
			if tostring(user) == bare then allowed = true; end
		end
	end
	if allowed and text(service.host) and text(service.port) then
		reply:tag("service", { host = text(service.host), port = text(service.port) }):up();
	end
	return reply;
end

local org_handlers = {
	[NS_WEBLINKS] = weblinks_reply,
	[NS_SERVERS] = servers_reply,
	[NS_USERINFO] = userinfo_reply,
	[NS_DEPARTMENTS] = departments_reply,
	[NS_ONLINE] = online_reply,
	[NS_NETFAX_CONFIG] = netfax_config_reply,
	[NS_NETFAX_PROPERTY] = netfax_property_reply,
	[NS_DESKPHONE] = deskphone_reply,
};

-- A push request: <push xmlns="urn:talvix:push"><message|iq|presence .../></push>.
-- The inner stanza goes out from the server (or the from it names).
-- <push xmlns="urn:talvix:push"><close-session jid="full JID" condition="..." app="..."/></push>
-- ends that session with a stream error (app: an element of urn:talvix:errors).
local function close_session(origin, stanza, request)
	local session = prosody.full_sessions[request.attr.jid or ""];
	if not session then
		origin.send(st.error_reply(stanza, "cancel", "item-not-found", "no such session"));
		return true;
	end
	local reason = { condition = request.attr.condition or "policy-violation" };
	if request.attr.app and request.attr.app ~= "" then
		reason.extra = st.stanza(request.attr.app, { xmlns = "urn:talvix:errors" });
	end
	origin.send(st.reply(stanza));
	session:close(reason);
	return true;
end

-- <push xmlns="urn:talvix:push"><move-session jid="full JID" host="..." port="..."/></push>
-- tells that session to move to another server of the cluster (no host or
-- port: to sign out).
local cluster_moves = 0;
local function move_session(origin, stanza, request)
	local session = prosody.full_sessions[request.attr.jid or ""];
	if not session then
		origin.send(st.error_reply(stanza, "cancel", "item-not-found", "no such session"));
		return true;
	end
	cluster_moves = cluster_moves + 1;
	session.send(st.iq({ type = "set", from = module.host, to = session.full_jid, id = "cluster-" .. cluster_moves })
		:tag("cluster", { xmlns = NS_CLUSTER, host = request.attr.host or "", port = request.attr.port or "" }));
	module:log("info", "talvix-cluster-move %s to %s:%s", session.full_jid, request.attr.host or "",
		request.attr.port or "");
	origin.send(st.reply(stanza));
	return true;
end

local function handle_push(origin, stanza)
	if not pushers:contains(jid_bare(stanza.attr.from) or "") then
		origin.send(st.error_reply(stanza, "auth", "forbidden"));
		return true;
	end
	local inner = stanza.tags[1].tags[1];
	if inner and inner.name == "close-session" and (inner.attr.xmlns == nil or inner.attr.xmlns == NS_PUSH) then
		return close_session(origin, stanza, inner);
	end
	if inner and inner.name == "move-session" and (inner.attr.xmlns == nil or inner.attr.xmlns == NS_PUSH) then
		return move_session(origin, stanza, inner);
	end
	if not inner then
		origin.send(st.error_reply(stanza, "modify", "bad-request", "nothing to push"));
		return true;
	end
	inner = st.clone(inner);
	inner.attr.xmlns = nil;
	if not inner.attr.from or inner.attr.from == "" then inner.attr.from = module.host; end
	if not inner.attr.to or inner.attr.to == "" then
		origin.send(st.error_reply(stanza, "modify", "bad-request", "the pushed stanza has no to"));
		return true;
	end
	module:send(inner);
	origin.send(st.reply(stanza));
	return true;
end

-- Offline messages: how many the server delivered to each session when it
-- came online (prosody's offline store, XEP-0160), answered on "getcount".
local offline_store = module:open_store("offline", "archive");
local offline_counts = {};

module:hook("message/offline/broadcast", function(event)
	local session = event.origin;
	local count = 0;
	local items = offline_store:find(session.username);
	if items then
		for _ in items do count = count + 1; end
	end
	if session.full_jid then offline_counts[session.full_jid] = count; end
end, 10);

module:hook("resource-unbind", function(event)
	if event.session.full_jid then offline_counts[event.session.full_jid] = nil; end
end);

local function offline_reply(stanza)
	local request = stanza.tags[1];
	if stanza.attr.type ~= "get" or request.attr.action ~= "getcount" then
		return st.error_reply(stanza, "modify", "bad-request", "unknown action");
	end
	local count = offline_counts[stanza.attr.from or ""] or 0;
	return st.reply(stanza):tag("offline", { xmlns = NS_OFFLINE, count = tostring(count) });
end

-- The group service's answers: a user answers an invitation or a join
-- query; the inviter (or the group's creator) hears it from the domain.
local function group_answer(origin, stanza)
	local request = stanza.tags[1];
	local other = jid_prep(request.attr.user or "");
	if stanza.attr.type ~= "set" or request.attr.action ~= "answer" or not other
	   or (request.attr.id or "") == "" then
		origin.send(st.error_reply(stanza, "modify", "bad-request", "an answer names a group and a user"));
		return true;
	end
	local action = (request.attr.accept == "1") and "agree" or "refuse";
	module:send(st.message({ from = module.host, to = jid_bare(other) })
		:tag("group", { xmlns = NS_GROUP, action = action, id = request.attr.id,
		                user = jid_bare(stanza.attr.from) }));
	origin.send(st.reply(stanza));
	return true;
end

-- An SMS a user sends to the domain. The deployment's SMS gateway is not
-- part of this server: the request is logged (with its cookie) and taken;
-- the gateway's results reach the user as pushed smsresult messages.
module:hook("message/host", function(event)
	local sms = event.stanza:get_child("sms", NS_SMS);
	if not sms then return; end
	module:log("info", "talvix-sms from %s cookie %s", tostring(event.stanza.attr.from), tostring(sms.attr.cookie));
	return true;
end);

-- The user's secretary settings (docs/org-protocol.md), stored per user.
local secretary_store = module:open_store("talvix_secretary");
local max_secretaries = 100;

local function secretary_query(settings)
	local query = st.stanza("query", { xmlns = NS_SECRETARY, state = tostring(settings.state or 0),
		chosen = settings.chosen ~= "" and settings.chosen or nil });
	for _, jid in ipairs(settings.secretaries or {}) do query:tag("secretary", { jid = jid }):up(); end
	return query;
end

local function secretary_settings(username)
	local stored = secretary_store:get(username);
	if type(stored) ~= "table" then return { state = 0, secretaries = {}, chosen = "" }; end
	return stored;
end

local function secretary_answer(origin, stanza)
	local username = origin.username;
	if not username then
		origin.send(st.error_reply(stanza, "auth", "forbidden"));
		return true;
	end
	local query = stanza.tags[1];
	if stanza.attr.type == "get" then
		origin.send(st.reply(stanza):add_child(secretary_query(secretary_settings(username))));
		return true;
	end
	local state = tonumber(query.attr.state);
	if state ~= 2 and state ~= 3 then
		origin.send(st.error_reply(stanza, "modify", "bad-request", "state must be 2 or 3"));
		return true;
	end
	local list, seen = {}, {};
	for item in query:childtags("secretary") do
		local jid = jid_prep(item.attr.jid or "");
		if not jid or jid ~= jid_bare(jid) or not jid:find("@", 2, true) or #list >= max_secretaries then
			origin.send(st.error_reply(stanza, "modify", "bad-request", "a secretary is no bare JID"));
			return true;
		end
		if not seen[jid] then
			seen[jid] = true;
			list[#list + 1] = jid;
		end
	end
	local chosen = "";
	if query.attr.chosen then
		chosen = jid_prep(query.attr.chosen);
		if not chosen then
			origin.send(st.error_reply(stanza, "modify", "bad-request", "the chosen secretary is no JID"));
			return true;
		end
	end
	local settings = secretary_settings(username);
	if state == 3 and #list == 0 then
		-- Switching off without a list keeps the candidates.
		list, chosen = settings.secretaries or {}, settings.chosen or "";
		for _, jid in ipairs(list) do seen[jid] = true; end
	end
	if chosen ~= "" and not seen[chosen] then
		origin.send(st.error_reply(stanza, "modify", "bad-request", "the chosen secretary is not listed"));
		return true;
	end
	settings = { state = state, secretaries = list, chosen = chosen };
	local ok, err = secretary_store:set(username, settings);
	if not ok then
		module:log("error", "cannot store the secretaries of %s: %s", username, tostring(err));
		origin.send(st.error_reply(stanza, "wait", "internal-server-error"));
		return true;
	end
	module:log("info", "talvix-secretary %s state=%d chosen=%s secretaries=%s", username, state, chosen,
		table.concat(list, ","));
	origin.send(st.reply(stanza):add_child(secretary_query(settings)));
	return true;
end

-- <check xmlns="urn:talvix:checkusers" action=".." actionid=".."><item name=".." type=".."/>...</check>:
-- the answer keeps the items that exist (users of this server, departments of
-- the organisation, contact groups of the sender's roster), in the asked order.
-- A fixture with "checkusers": false answers feature-not-implemented; with
-- "unhandled" the request is left to prosody (a server without the check).
local function checkusers_answer(origin, stanza)
	local check = stanza.tags[1];
	if data.checkusers == "unhandled" then
		module:log("info", "talvix-checkusers unhandled %s", tostring(stanza.attr.id));
		return nil;
	end
	if data.checkusers == false then
		origin.send(st.error_reply(stanza, "cancel", "feature-not-implemented"));
		return true;
	end
	local sender = jid_bare(stanza.attr.from) or "";
	local departs = {};
	for _, d in ipairs(data.departments or {}) do departs[text(d.id) or ""] = true; end
	local groups = {};
	local roster = load_roster(jid_split(sender), module.host) or {};
	for contact, item in pairs(roster) do
		if contact and item.groups then
			for g in pairs(item.groups) do groups[g] = true; end
		end
	end
	local reply = st.reply(stanza):tag("check", { xmlns = NS_CHECKUSERS, action = check.attr.action,
		actionid = check.attr.actionid });
	local kept = {};
	for item in check:childtags("item") do
		local name, kind = item.attr.name or "", (item.attr.type or ""):lower();
		local ok;
		if kind == "depart" then ok = departs[name];
		elseif kind == "group" then ok = groups[name];
		else
			local bare = jid_prep(name .. "@" .. module.host);
			ok = bare and ((data.users or {})[bare] or user_exists(name, module.host));
		end
		if ok and name ~= "" then
			reply:tag("item", { name = name, type = item.attr.type or "" }):up();
			kept[#kept + 1] = name;
		end
	end
	module:log("info", "talvix-checkusers %s %s kept %s", tostring(check.attr.action), tostring(check.attr.actionid),
		table.concat(kept, ","));
	origin.send(reply);
	return true;
end

-- Offered files a user began to fetch (docs/org-protocol.md "Offered files"),
-- stored per user by stream id; at most this many per user are kept.
local offlinefile_store = module:open_store("talvix_offlinefile");
local offlinefile_most = 500;

local function offlinefile_answer(origin, stanza)
	local request = stanza.tags[1];
	local sid, name, marker, version = request.attr.sid, request.attr.name, request.attr.marker, request.attr.version;
	local function sound(text, most) return type(text) == "string" and #text > 0 and #text <= most and not text:find("%c"); end
	if stanza.attr.type ~= "set" or not origin.username or not sound(sid, 128) or not sound(name, 1024)
		or marker ~= "1" or (version ~= nil and version ~= "1") then
		origin.send(st.error_reply(stanza, "modify", "bad-request", "malformed offline-file request"));
		return true;
	end
	local taken = offlinefile_store:get(origin.username) or {};
	local count = 0;
	for _ in pairs(taken) do count = count + 1; end
	if count >= offlinefile_most and not taken[sid] then taken = {}; end
	taken[sid] = { name = name, keep = version == "1" };
	local ok, err = offlinefile_store:set(origin.username, taken);
	if not ok then
		module:log("error", "cannot store offline-file request: %s", tostring(err));
		origin.send(st.error_reply(stanza, "wait", "internal-server-error"));
		return true;
	end
	module:log("info", "talvix-offlinefile %s sid=%s marker=%s version=%s", origin.username, sid, marker, version or "");
	origin.send(st.reply(stanza));
	return true;
end

local function on_iq(event)
	local origin, stanza = event.origin, event.stanza;
	local payload = stanza.tags[1];
	if not payload or (stanza.attr.type ~= "get" and stanza.attr.type ~= "set") then return; end
	local ns = payload.attr.xmlns;
	-- Every request a client sends, in arrival order: tests read the order from the log.
	module:log("info", "talvix-request %s %s from %s", stanza.attr.type, tostring(ns), tostring(stanza.attr.from));
	if ns == NS_PUSH and stanza.attr.type == "set" then return handle_push(origin, stanza); end
	if ns == NS_GETPRESENCE then
		origin.send(getpresence_reply(origin, stanza));
		return true;
	end
	if ns == NS_DOWNLOAD and stanza.attr.type == "get" then return download_replies(origin, stanza); end
	if ns == NS_NETFAX_ACTION then return netfax_action(origin, stanza); end
	if ns == NS_GROUP then return group_answer(origin, stanza); end
	if ns == NS_SECRETARY then return secretary_answer(origin, stanza); end
	if ns == NS_CHECKUSERS and stanza.attr.type == "get" then return checkusers_answer(origin, stanza); end
	if ns == NS_OFFLINEFILE then return offlinefile_answer(origin, stanza); end
	if ns == NS_OFFLINE then
		origin.send(offline_reply(stanza));
		return true;
	end
	local org = org_handlers[ns];
	if org then
		origin.send(org(stanza));
		return true;
	end
	local replies = (data.iq_replies or {})[ns];
	if type(replies) ~= "table" then
		local plugin = plugin_handlers[ns];
		if not plugin then return; end
		origin.send(plugin(stanza));
		return true;
	end
	-- One reply or several to the same id, as the fixture lists them.
	for _, text_payload in ipairs(replies) do
		local parsed, err = xml.parse(text_payload);
		if not parsed then
			module:log("error", "fixture reply for %s is not XML: %s", ns, tostring(err));
			origin.send(st.error_reply(stanza, "wait", "internal-server-error"));
			return true;
		end
		origin.send(st.reply(stanza):add_child(parsed));
	end
	return true;
end

-- Accounts that must choose a new password (the fixture's password_change):
-- each session of theirs is asked once it is online, until the password
-- changes (XEP-0077, prosody's register module).
local password_flags = {};
for _, bare in ipairs(data.password_change or {}) do password_flags[tostring(bare)] = true; end
local password_asks = 0;

module:hook("presence/initial", function(event)
	local origin = event.origin;
	if not origin.username or not password_flags[origin.username .. "@" .. module.host] then return; end
	password_asks = password_asks + 1;
	origin.send(st.iq({ type = "set", from = module.host, to = origin.full_jid, id = "password-" .. password_asks })
		:tag("password-check", { xmlns = NS_PASSWORD }));
	module:log("info", "talvix-password-check %s", origin.full_jid);
end);

module:hook_global("user-password-changed", function(event)
	if event.host ~= module.host then return; end
	local bare = event.username .. "@" .. event.host;
	if password_flags[bare] then
		password_flags[bare] = nil;
		module:log("info", "talvix-password-changed %s", bare);
	end
end);

module:hook("iq/host", on_iq, 100);
module:hook("iq/self", on_iq, 100);

-- The fixture's organisation, for the modules that depend on this one.
function organisation() return data; end
