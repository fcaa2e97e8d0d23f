gosub show;
end
show:
print.b key;
return
