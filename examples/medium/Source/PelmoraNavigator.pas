unit PelmoraNavigator;

interface

implementation

end.
