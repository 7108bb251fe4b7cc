-- Colleagues' presence for the organisation service: sessions watch a department
-- or a user and get their members' presence changes.

local st = require "util.stanza";
local jid_bare = require "util.jid".bare;

-- `org`: the fixture's data and the helpers the module shares (see mod_talvix_org.lua).
return function(org)
	local data, text, users_by_depart = org.data, org.text, org.users_by_depart;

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

	return {
		getpresence_reply = getpresence_reply;
	};
end;
