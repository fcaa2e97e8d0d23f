defint n;
print "hi";
end
