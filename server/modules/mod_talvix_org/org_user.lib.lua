-- What a signed-in user asks about their own account: offline-message count,
-- group answers, SMS, secretaries, the existence check, offered files, and the
-- request to choose a new password.

local st = require "util.stanza";
local jid_bare = require "util.jid".bare;
local jid_prep = require "util.jid".prep;
local jid_split = require "util.jid".split;
local load_roster = require "core.rostermanager".load_roster;
local user_exists = require "core.usermanager".user_exists;
local NS = module:require("org_namespaces");

-- `org`: the fixture's data and the helpers the module shares (see mod_talvix_org.lua).
return function(org)
	local data, text = org.data, org.text;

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
		return st.reply(stanza):tag("offline", { xmlns = NS.OFFLINE, count = tostring(count) });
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
			:tag("group", { xmlns = NS.GROUP, action = action, id = request.attr.id,
			                user = jid_bare(stanza.attr.from) }));
		origin.send(st.reply(stanza));
		return true;
	end

	-- An SMS a user sends to the domain. The deployment's SMS gateway is not
	-- part of this server: the request is logged (with its cookie) and taken;
	-- the gateway's results reach the user as pushed smsresult messages.
	module:hook("message/host", function(event)
		local sms = event.stanza:get_child("sms", NS.SMS);
		if not sms then return; end
		module:log("info", "talvix-sms from %s cookie %s", tostring(event.stanza.attr.from), tostring(sms.attr.cookie));
		return true;
	end);

	-- The user's secretary settings (docs/org-protocol.md), stored per user.
	local secretary_store = module:open_store("talvix_secretary");
	local max_secretaries = 100;

	local function secretary_query(settings)
		local query = st.stanza("query", { xmlns = NS.SECRETARY, state = tostring(settings.state or 0),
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
		local reply = st.reply(stanza):tag("check", { xmlns = NS.CHECKUSERS, action = check.attr.action,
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
			:tag("password-check", { xmlns = NS.PASSWORD }));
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

	return {
		offline_reply = offline_reply;
		group_answer = group_answer;
		secretary_answer = secretary_answer;
		checkusers_answer = checkusers_answer;
		offlinefile_answer = offlinefile_answer;
	};
end;
