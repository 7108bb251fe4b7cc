-- Talvix organisation service: answers the organisation protocol
-- (docs/org-protocol.md) and the plug-ins' IQ namespaces from a fixture file,
-- and lets configured accounts push stanzas to users (for tests and demos).
-- This file loads the fixture, answers the organisation tree and dispatches the
-- IQs; the other services are the parts in mod_talvix_org/.
local st = require "util.stanza";
local json = require "util.json";
local xml = require "util.xml";
local jid_bare = require "util.jid".bare;
local NS = module:require("org_namespaces");

local fixture_file = module:get_option_string("talvix_fixture_file");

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
	local reply = st.reply(stanza):tag("query", { xmlns = NS.SERVERS });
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
	local reply = st.reply(stanza):tag("query", { xmlns = NS.USERINFO });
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

-- A department that pages wrongly, for tests of the client's bounds (the
-- fixture's "depart_faults", by department id): it never ends, its users
-- made up ("<id>.<n>@host", n cycling below `people`, default 10). `page`
-- users per page whatever `max` asks (default `max`), each name padded with
-- `pad` characters (default none); `next` is `first` plus
-- `step` (default: the page's users), or the text `next` when given.
-- ({"error": condition} instead answers every request with that error.)
local function faulty_page(reply, fault, wanted, first, max)
	local count = tonumber(fault.page) or max or 1;
	local people = tonumber(fault.people) or 10;
	local pad = string.rep("x", tonumber(fault.pad) or 0);
	for pos = first, first + count - 1 do
		reply:tag("user", { jid = wanted .. "." .. (pos % people) .. "@" .. module.host,
			name = "Person " .. (pos % people) .. pad, depart = wanted }):up();
	end
	reply.tags[1].attr.next = fault.next and text(fault.next) or tostring(first + (tonumber(fault.step) or count));
	return reply;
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
	if with_users and wanted then
		-- Each request for a department's users, in arrival order: tests count them.
		module:log("info", "talvix-departments %s first %s", wanted, tostring(first));
	end
	local fault = with_users and wanted and (data.depart_faults or {})[wanted];
	if type(fault) == "table" and fault.error then
		return st.error_reply(stanza, "wait", text(fault.error));
	end
	local reply = st.reply(stanza):tag("query", { xmlns = NS.DEPARTMENTS });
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
	if type(fault) == "table" then return faulty_page(reply, fault, wanted, first, max); end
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
	local reply = st.reply(stanza):tag("query", { xmlns = NS.ONLINE, count = tostring(count) });
	if server then reply.attr.server = server; end
	return reply;
end

local function weblinks_reply(stanza)
	local reply = st.reply(stanza):tag("query", { xmlns = NS.WEBLINKS });
	local keys = {};
	for key in pairs(data.weblinks or {}) do keys[#keys + 1] = key; end
	table.sort(keys);
	for _, key in ipairs(keys) do
		reply:tag("link", { key = key, url = text(data.weblinks[key]) }):up();
	end
	return reply;
end

-- The sessions of a user of this host with a full JID.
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

-- What the parts of the module share.
local org = { data = data, text = text, users_by_depart = users_by_depart, sessions_of = sessions_of };
local presence = module:require("org_presence")(org);
local download = module:require("org_download")(org);
local plugins = module:require("org_plugins")(org);
local telephony = module:require("org_telephony")(org);
local push = module:require("org_push");
local user = module:require("org_user")(org);

-- Answered after the fixture's iq_replies, which win for the plug-ins' namespaces.
local plugin_handlers = plugins.handlers;

local org_handlers = {
	[NS.WEBLINKS] = weblinks_reply,
	[NS.SERVERS] = servers_reply,
	[NS.USERINFO] = userinfo_reply,
	[NS.DEPARTMENTS] = departments_reply,
	[NS.ONLINE] = online_reply,
	[NS.NETFAX_CONFIG] = telephony.netfax_config_reply,
	[NS.NETFAX_PROPERTY] = telephony.netfax_property_reply,
	[NS.DESKPHONE] = telephony.deskphone_reply,
};

local function on_iq(event)
	local origin, stanza = event.origin, event.stanza;
	local payload = stanza.tags[1];
	if not payload or (stanza.attr.type ~= "get" and stanza.attr.type ~= "set") then return; end
	local ns = payload.attr.xmlns;
	-- Every request a client sends, in arrival order: tests read the order from the log.
	module:log("info", "talvix-request %s %s from %s", stanza.attr.type, tostring(ns), tostring(stanza.attr.from));
	if ns == NS.PUSH and stanza.attr.type == "set" then return push.handle_push(origin, stanza); end
	if ns == NS.GETPRESENCE then
		origin.send(presence.getpresence_reply(origin, stanza));
		return true;
	end
	if ns == NS.DOWNLOAD and stanza.attr.type == "get" then return download.download_replies(origin, stanza); end
	if ns == NS.NETFAX_ACTION then return telephony.netfax_action(origin, stanza); end
	if ns == NS.GROUP then return user.group_answer(origin, stanza); end
	if ns == NS.SECRETARY then return user.secretary_answer(origin, stanza); end
	if ns == NS.CHECKUSERS and stanza.attr.type == "get" then return user.checkusers_answer(origin, stanza); end
	if ns == NS.OFFLINEFILE then return user.offlinefile_answer(origin, stanza); end
	if ns == NS.OFFLINE then
		origin.send(user.offline_reply(stanza));
		return true;
	end
	local handler = org_handlers[ns];
	if handler then
		origin.send(handler(stanza));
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

module:hook("iq/host", on_iq, 100);
module:hook("iq/self", on_iq, 100);

-- The fixture's organisation, for the modules that depend on this one.
function organisation() return data; end
