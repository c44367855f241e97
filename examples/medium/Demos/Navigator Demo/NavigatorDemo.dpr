program NavigatorDemo;
begin
end.
