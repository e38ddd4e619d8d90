-- Which Parfelle plug-ins Ardour knows, as "found TYPE PATH": Ardour lists
-- its plug-ins once a session is open (a scratch one, in PARFELLE_SESSION).
-- Each line is flushed at once: the tool may die as it exits.
AudioEngine:set_backend ("None (Dummy)", "", "")
if not create_session (os.getenv ("PARFELLE_SESSION"), "plugins", 48000) then
	io.stdout:write ("no session\n")
	os.exit (1)
end
local names = { [ARDOUR.PluginType.LXVST] = "LXVST", [ARDOUR.PluginType.VST3] = "VST3", [ARDOUR.PluginType.LV2] = "LV2" }
for info in ARDOUR.LuaAPI.list_plugins ():iter () do
	if info.name == "Parfelle" and names[info.type] then
		io.stdout:write ("found " .. names[info.type] .. " " .. info.path .. "\n")
		io.stdout:flush ()
	end
end
