-- Broadcasts (urn:talvix:broadcast, docs/org-protocol.md): a user sends one
-- text to users, departments (with their sub-departments) and contact groups
-- of his roster; the server delivers it to each as a broadcast notice, now
-- or at the time given. Timed ones wait in memory until then, listed and
-- cancelled by their sender.
local st = require "util.stanza";
local datetime = require "util.datetime";
local jid_bare = require "util.jid".bare;
local jid_prep = require "util.jid".prep;
local jid_split = require "util.jid".split;
local load_roster = require "core.rostermanager".load_roster;

local org = module:depends("talvix_org");

local NS = "urn:talvix:broadcast";
local NS_NOTICE = "urn:talvix:notice";
local max_body = module:get_option_number("talvix_broadcast_max_body", 64 * 1024);
local max_pending = module:get_option_number("talvix_broadcast_max_pending", 100);

local pending = {};  -- id -> { id, sender, at, title, body, users, departments, groups, timer }
local last_id = 0;

local function new_id(prefix)
	last_id = last_id + 1;
	return prefix .. tostring(last_id);
end

-- A bare JID of this server, or nil.
local function local_user(text)
	local bare = text and jid_prep(text);
	if not bare or jid_bare(bare) ~= bare then return nil; end
	local node, host = jid_split(bare);
	if not node or host ~= module.host then return nil; end
	return bare;
end

-- The fixture's users of department `id` and of every department below it.
local function department_members(id, into)
	local data = org.organisation();
	local wanted, grew = { [id] = true }, true;
	while grew do
		grew = false;
		for _, d in ipairs(data.departments or {}) do
			if d.parent and wanted[tostring(d.parent)] and not wanted[tostring(d.id)] then
				wanted[tostring(d.id)] = true;
				grew = true;
			end
		end
	end
	for bare, u in pairs(data.users or {}) do
		if u.depart and wanted[tostring(u.depart)] and local_user(bare) then into[bare] = true; end
	end
end

-- The sender's roster contacts on this server in contact group `name`.
local function group_members(sender, name, into)
	local node = jid_split(sender);
	local roster = load_roster(node, module.host) or {};
	for contact, item in pairs(roster) do
		if contact and item.groups and item.groups[name] and local_user(contact) then into[contact] = true; end
	end
end

-- Everybody `b` names (users, department members, the sender's group
-- members), each once, sorted; the video-room module uses it too.
function recipients_of(b)
	local set = {};
	for _, u in ipairs(b.users) do set[u] = true; end
	for _, d in ipairs(b.departments) do department_members(d, set); end
	for _, g in ipairs(b.groups) do group_members(b.sender, g, set); end
	local list = {};
	for bare in pairs(set) do list[#list + 1] = bare; end
	table.sort(list);
	return list;
end

local function deliver(b)
	local name = ((org.organisation().users or {})[b.sender] or {}).name;
	local list = recipients_of(b);
	for _, to in ipairs(list) do
		module:send(st.message({ from = module.host, to = to, type = "normal", id = b.id .. "-" .. to })
			:tag("body"):text(b.body):up()
			:tag("notice", { xmlns = NS_NOTICE, kind = "broadcast", id = b.id, title = b.title,
				sender = b.sender, name = name and tostring(name) or nil }));
	end
	module:log("info", "talvix-broadcast %s from %s to %s", b.id, b.sender, table.concat(list, " "));
	return #list;
end

-- The receivers a request names (user, department and group children), added
-- to `b`; nil and the reason when one is malformed.
function parse_receivers(b, request)
	b.users, b.departments, b.groups = b.users or {}, b.departments or {}, b.groups or {};
	for item in request:childtags("user") do
		local bare = local_user(item.attr.jid);
		if not bare then return nil, "not a user of this server: " .. tostring(item.attr.jid); end
		b.users[#b.users + 1] = bare;
	end
	for item in request:childtags("department") do
		if not item.attr.id or item.attr.id == "" then return nil, "department without id"; end
		b.departments[#b.departments + 1] = item.attr.id;
	end
	for item in request:childtags("group") do
		if not item.attr.name or item.attr.name == "" then return nil, "group without name"; end
		b.groups[#b.groups + 1] = item.attr.name;
	end
	return b;
end

-- The broadcast a request describes, or nil and the reason.
local function parse(sender, request)
	local b = { sender = sender, title = request.attr.title or "" };
	b.body = request:get_child_text("body") or "";
	if b.body == "" then return nil, "no text"; end
	if #b.body > max_body then return nil, "text too long"; end
	local ok, why = parse_receivers(b, request);
	if not ok then return nil, why; end
	if request.attr.at and request.attr.at ~= "" then
		b.at = datetime.parse(request.attr.at);
		if not b.at then return nil, "bad time"; end
	end
	return b;
end

local function describe(b)
	local e = st.stanza("broadcast", { id = b.id, title = b.title, at = datetime.datetime(b.at) });
	for _, u in ipairs(b.users) do e:tag("user", { jid = u }):up(); end
	for _, d in ipairs(b.departments) do e:tag("department", { id = d }):up(); end
	for _, g in ipairs(b.groups) do e:tag("group", { name = g }):up(); end
	return e:tag("body"):text(b.body):up();
end

local function own_pending(sender)
	local list = {};
	for _, b in pairs(pending) do
		if b.sender == sender then list[#list + 1] = b; end
	end
	table.sort(list, function(x, y) if x.at ~= y.at then return x.at < y.at; end return x.id < y.id; end);
	return list;
end

local function send_broadcast(stanza, request)
	local sender = jid_bare(stanza.attr.from);
	local b, why = parse(sender, request);
	if not b then return st.error_reply(stanza, "modify", "bad-request", why); end
	if #recipients_of(b) == 0 then return st.error_reply(stanza, "modify", "bad-request", "no receiver"); end
	if not b.at or b.at <= os.time() then
		b.id = new_id("b");
		local count = deliver(b);
		return st.reply(stanza):tag("broadcast", { xmlns = NS, id = b.id, recipients = tostring(count) });
	end
	if #own_pending(sender) >= max_pending then
		return st.error_reply(stanza, "wait", "resource-constraint", "too many timed broadcasts");
	end
	b.id = new_id("t");
	pending[b.id] = b;
	b.timer = module:add_timer(b.at - os.time(), function()
		if pending[b.id] ~= b then return; end
		pending[b.id] = nil;
		deliver(b);
	end);
	module:log("info", "talvix-broadcast %s from %s waits until %s", b.id, sender, datetime.datetime(b.at));
	return st.reply(stanza):tag("broadcast", { xmlns = NS, id = b.id, at = datetime.datetime(b.at) });
end

local function list_or_cancel(stanza, request)
	local sender = jid_bare(stanza.attr.from);
	if stanza.attr.type == "get" then
		local reply = st.reply(stanza):tag("broadcasts", { xmlns = NS });
		for _, b in ipairs(own_pending(sender)) do reply:add_child(describe(b)); end
		return reply;
	end
	local cancel = request:get_child("cancel");
	local b = cancel and pending[cancel.attr.id or ""];
	if not b or b.sender ~= sender then return st.error_reply(stanza, "cancel", "item-not-found"); end
	pending[b.id] = nil;
	if b.timer then b.timer:stop(); end
	module:log("info", "talvix-broadcast %s cancelled", b.id);
	return st.reply(stanza);
end

local function on_iq(event)
	local origin, stanza = event.origin, event.stanza;
	local request = stanza.tags[1];
	if origin.type ~= "c2s" or not request or request.attr.xmlns ~= NS then return; end
	if request.name == "broadcast" and stanza.attr.type == "set" then
		origin.send(send_broadcast(stanza, request));
	elseif request.name == "broadcasts" and (stanza.attr.type == "get" or stanza.attr.type == "set") then
		origin.send(list_or_cancel(stanza, request));
	else
		origin.send(st.error_reply(stanza, "modify", "bad-request"));
	end
	return true;
end

module:hook("iq/host", on_iq, 50);
