-- Pushes by the configured accounts: a stanza sent out from the server, a
-- session closed with a stream error or told to move to another server.

local st = require "util.stanza";
local jid_bare = require "util.jid".bare;
local NS = module:require("org_namespaces");

local pushers = module:get_option_set("talvix_pushers", {});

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
		:tag("cluster", { xmlns = NS.CLUSTER, host = request.attr.host or "", port = request.attr.port or "" }));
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
	if inner and inner.name == "close-session" and (inner.attr.xmlns == nil or inner.attr.xmlns == NS.PUSH) then
		return close_session(origin, stanza, inner);
	end
	if inner and inner.name == "move-session" and (inner.attr.xmlns == nil or inner.attr.xmlns == NS.PUSH) then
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

return {
	handle_push = handle_push;
};
