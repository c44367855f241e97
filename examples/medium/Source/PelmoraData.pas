unit PelmoraData;

interface

implementation

end.
