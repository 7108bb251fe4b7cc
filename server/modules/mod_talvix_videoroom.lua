-- Video rooms (urn:talvix:videoroom, docs/org-protocol.md): a user asks for a
-- new video conference with users, departments and contact groups; the
-- server names the room and invites each member (never the creator) with a
-- message. The members are worked out as for broadcasts.
local st = require "util.stanza";
local jid_bare = require "util.jid".bare;

local org = module:depends("talvix_org");
local broadcast = module:depends("talvix_broadcast");

local NS = "urn:talvix:videoroom";
local max_name = 200;
local last_id = 0;

local function create(stanza, request)
	local creator = jid_bare(stanza.attr.from);
	local room = { sender = creator, name = request.attr.name or "" };
	if #room.name > max_name then return st.error_reply(stanza, "modify", "bad-request", "name too long"); end
	local ok, why = broadcast.parse_receivers(room, request);
	if not ok then return st.error_reply(stanza, "modify", "bad-request", why); end
	local members = {};
	for _, bare in ipairs(broadcast.recipients_of(room)) do
		if bare ~= creator then members[#members + 1] = bare; end
	end
	if #members == 0 then return st.error_reply(stanza, "modify", "bad-request", "nobody to invite"); end
	last_id = last_id + 1;
	room.id = "v" .. tostring(last_id);
	local creator_name = ((org.organisation().users or {})[creator] or {}).name;
	for _, to in ipairs(members) do
		module:send(st.message({ from = module.host, to = to, type = "normal", id = room.id .. "-" .. to })
			:tag("videoroom", { xmlns = NS, id = room.id, name = room.name, creator = creator,
				creatorname = creator_name and tostring(creator_name) or nil }));
	end
	module:log("info", "talvix-videoroom %s from %s to %s", room.id, creator, table.concat(members, " "));
	return st.reply(stanza):tag("videoroom", { xmlns = NS, id = room.id, members = tostring(#members) });
end

local function on_iq(event)
	local origin, stanza = event.origin, event.stanza;
	local request = stanza.tags[1];
	if origin.type ~= "c2s" or not request or request.attr.xmlns ~= NS then return; end
	if request.name == "videoroom" and stanza.attr.type == "set" then
		origin.send(create(stanza, request));
	else
		origin.send(st.error_reply(stanza, "modify", "bad-request"));
	end
	return true;
end

module:hook("iq/host", on_iq, 50);
