-- The network fax and desk-phone services of the organisation.

local st = require "util.stanza";
local jid_bare = require "util.jid".bare;
local NS = module:require("org_namespaces");

-- `org`: the fixture's data and the helpers the module shares (see mod_talvix_org.lua).
return function(org)
	local data, text = org.data, org.text;

	-- The network fax (fixture "netfax": ftpurl, username, password, sendright,
	-- recvright, sip = [{ip, label}], codes = {number = code}). Without a fixture
	-- store the service is not available.
	local function netfax_config_reply(stanza)
		local fax = data.netfax;
		if type(fax) ~= "table" or not text(fax.ftpurl) then
			return st.reply(stanza):tag("x", { xmlns = NS.NETFAX_CONFIG, action = "unavailable" });
		end
		local reply = st.reply(stanza):tag("x", { xmlns = NS.NETFAX_CONFIG, action = "available" });
		for _, name in ipairs({ "ftpurl", "username", "password", "sendright", "recvright" }) do
			if text(fax[name]) then reply:tag(name):text(text(fax[name])):up(); end
		end
		return reply;
	end

	local function netfax_property_reply(stanza)
		local reply = st.reply(stanza):tag("x", { xmlns = NS.NETFAX_PROPERTY, action = "getsip" });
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
			:tag("x", { xmlns = NS.NETFAX_ACTION, action = "result" })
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
			local reply = st.reply(stanza):tag("x", { xmlns = NS.NETFAX_ACTION, action = "getresult" });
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
		local reply = st.reply(stanza):tag("query", { xmlns = NS.DESKPHONE });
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

	return {
		netfax_config_reply = netfax_config_reply;
		netfax_property_reply = netfax_property_reply;
		netfax_action = netfax_action;
		deskphone_reply = deskphone_reply;
	};
end;
