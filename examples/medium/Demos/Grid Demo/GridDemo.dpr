program GridDemo;
begin
end.
