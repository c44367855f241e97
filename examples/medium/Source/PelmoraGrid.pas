unit PelmoraGrid;

interface

implementation

end.
