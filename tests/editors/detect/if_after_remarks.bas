rem counting down

rem from five
   if n.>.0 goto next;
