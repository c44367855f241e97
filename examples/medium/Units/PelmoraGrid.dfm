object PelmoraGrid: TPelmoraGrid
end
