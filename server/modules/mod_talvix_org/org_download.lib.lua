-- The organisation download: every user of the fixture as text records, in chunks.

local st = require "util.stanza";
local base64_encode = require "util.encodings".base64.encode;
local NS = module:require("org_namespaces");

-- Records per chunk of the organisation download; a chunk is also cut when
-- its text grows past download_chunk_bytes, so every stanza stays far below
-- the client's limit of 1 MB.
local download_chunk_size = module:get_option_number("talvix_download_chunk_size", 500);
local download_chunk_bytes = 256 * 1024;

-- `org`: the fixture's data and the helpers the module shares (see mod_talvix_org.lua).
return function(org)
	local data, text, users_by_depart = org.data, org.text, org.users_by_depart;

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
			origin.send(st.reply(stanza):tag("x", { xmlns = NS.DOWNLOAD, downloadall = all })
				:tag("max"):text("0"):up():tag("batch"):text("0"):up());
			return true;
		end
		for _, chunk in ipairs(chunks) do
			origin.send(st.reply(stanza):tag("x", { xmlns = NS.DOWNLOAD, downloadall = all })
				:tag("info"):text(base64_encode(chunk.text)):up()
				:tag("num"):text(tostring(chunk.num)):up()
				:tag("max"):text(tostring(#index.all)):up()
				:tag("batch"):text(tostring(#chunks)):up());
		end
		return true;
	end

	return {
		download_replies = download_replies;
	};
end;
